// The analysis window against the shipped demo box: "Analysis" dumps the
// box's SOC message buffer ptbuf into run.out before it looks for a parser.

#include "DemoBoxSuite.h"

#include "UI/forms/frmAnalysis.h"
#include "tests/support/DeskWindowSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <fstream>

namespace demobox {
namespace {

using namespace qdesk;

class NoNumericTool final : public NumericTool {
public:
    bool connect() override { return false; }
    bool Execute(const std::string&) override { return false; }
};

class DemoBoxWindows : public DemoBoxSuite {
protected:
    static void SetUpTestSuite() {
        deskwin::application();
        DemoBoxSuite::SetUpTestSuite();
    }
};

TEST_F(DemoBoxWindows, AnalysisDumpsTheBoxsMessageBufferFirst) {
    RecordingLauncher launcher;
    NoNumericTool tool;
    frmAnalysis form(m, launcher, tool);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* size = form.findChild<QLineEdit*>("txtSize");
    ASSERT_NE(size, nullptr);
    size->setText("2048");
    QTest::mouseClick(form.findChild<QPushButton*>("btnAnalysis"), Qt::LeftButton);

    std::ifstream dump(t.file("run.out"), std::ios::binary);
    std::vector<std::string> words;
    for (std::string line; std::getline(dump, line);) {
        words.push_back(line.substr(0, line.find('\r')));
    }
    ASSERT_EQ(words.size(), 2048u);
    for (std::uint32_t k = 0; k < words.size(); ++k) {
        char expected[8];
        std::snprintf(expected, sizeof expected, "%06x", qsim::demoSocWord(k));
        ASSERT_TRUE(strcasecmp(words[k].c_str(), expected) == 0) << k << ": " << words[k];
    }
    EXPECT_EQ(t.ctx->settings().iSocSize, 2048);
    // No parser is set up here: the second step says so and shows nothing.
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{"Please setup tools directory first,tool->setting"});
    EXPECT_TRUE(form.findChild<QPlainTextEdit*>("txtOutput")->toPlainText().isEmpty());
    deskwin::savePicture(form, "frmAnalysis-demobox.png");
}

}  // namespace
}  // namespace demobox
