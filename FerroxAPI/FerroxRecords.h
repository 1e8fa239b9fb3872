/* The records that the line-card functions of libFerroxAPI.so take by value.
 *
 * Every record is packed: no padding between fields, so its size and offsets
 * are the same for every compiler that builds a caller. Numbers are in host
 * order; the library turns them into the frames' big-endian form.
 *
 * The PHY register number is named `reg`: the plain word is reserved in C and
 * C++. */
#ifndef FERROXAPI_FERROXRECORDS_H
#define FERROXAPI_FERROXRECORDS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

/* One packet and the stream that sends copies of it; 2068 bytes. */
typedef struct FerroxTxPkt {
    uint32_t port;         /* tester port, 1 or 2 */
    uint32_t index;        /* stream index, from 1 */
    uint32_t lengthFlag;   /* not 0: sets bit 14 of the length word */
    uint32_t lowNibble;    /* added into byte 21 of the data frame */
    uint32_t length;       /* packet length in bytes, 48 to 2032 */
    int32_t gap;           /* gap between packets, in bit times */
    uint32_t flags;        /* bits 0 to 5 and 7 */
    uint32_t highValue;    /* 0 to 30, halved into the high nibble of byte 21 */
    uint32_t count;        /* number of packets */
    uint8_t packet[2032];  /* the packet; its first `length` bytes are used */
} FerroxTxPkt;

/* One set of six capture filter fields; 104 bytes. Fields 1 and 2 cover up
 * to 6 bytes, fields 3 to 6 up to 4; offsets go up to 2047. */
typedef struct FerroxCaptureFilterSet {
    uint8_t value1[6];
    uint8_t value2[6];
    uint8_t value3[4];
    uint8_t value4[4];
    uint8_t value5[4];
    uint8_t value6[4];
    uint8_t mask1[6];
    uint8_t mask2[6];
    uint8_t mask3[4];
    uint8_t mask4[4];
    uint8_t mask5[4];
    uint8_t mask6[4];
    uint32_t length1, length2, length3, length4, length5, length6;   /* bytes each field covers */
    uint32_t offset1, offset2, offset3, offset4, offset5, offset6;   /* each field's byte offset */
} FerroxCaptureFilterSet;

/* A port's capture steering and UDF counter selectors; 226 bytes. */
typedef struct FerroxRxCaptureConfiguration {
    uint32_t port;
    FerroxCaptureFilterSet setA;
    FerroxCaptureFilterSet setB;
    uint16_t limit1;         /* at most 0x7FF */
    uint16_t limit2;         /* at most 0x7FF */
    uint32_t flags;          /* bits 0 to 10 */
    uint8_t udfSelectorA;
    uint8_t udfSelectorB;
    uint16_t udfSelectorC;
    uint16_t udfSelectorD;
} FerroxRxCaptureConfiguration;

/* media: 0 10 Mbit/s half, 1 10 full, 2 100 half, 3 100 full (forced), 4 or
 * more auto-negotiation. advertise: four ability bits (PHY register 4 bits 5-8). */
typedef struct FerroxMediaType {
    uint8_t port;
    uint8_t media;
    uint8_t advertise;
} FerroxMediaType;

typedef struct FerroxFlowControl {
    uint8_t port;
    uint16_t enable;
} FerroxFlowControl;

typedef struct FerroxPhyRead {
    uint8_t port;
    uint16_t reg;
} FerroxPhyRead;

typedef struct FerroxPhyWrite {
    uint8_t port;
    uint16_t reserved;   /* not read */
    uint16_t value;
    uint16_t reg;
} FerroxPhyWrite;

typedef struct FerroxTimeStamp {
    uint8_t port;
    uint8_t mode;        /* 0 to 2 */
    uint16_t value;
} FerroxTimeStamp;

typedef struct FerroxRxDTrailer {
    uint16_t port;
    uint16_t length;     /* up to 0x7FF */
    uint16_t enable;
} FerroxRxDTrailer;

typedef struct FerroxTxDTrailer {
    uint16_t port;
    uint16_t length;     /* up to 0x7FF */
    uint16_t switchA;
    uint16_t switchB;
    uint16_t switchC;
} FerroxTxDTrailer;

#pragma pack(pop)

#ifdef __cplusplus
}

static_assert(sizeof(FerroxTxPkt) == 2068, "FerroxTxPkt is 2068 bytes");
static_assert(sizeof(FerroxCaptureFilterSet) == 104, "a filter set is 104 bytes");
static_assert(sizeof(FerroxRxCaptureConfiguration) == 226, "FerroxRxCaptureConfiguration is 226 bytes");
static_assert(sizeof(FerroxMediaType) == 3 && sizeof(FerroxFlowControl) == 3 && sizeof(FerroxPhyRead) == 3,
              "3-byte records");
static_assert(sizeof(FerroxPhyWrite) == 7 && sizeof(FerroxTimeStamp) == 4, "PHY write and time stamp records");
static_assert(sizeof(FerroxRxDTrailer) == 6 && sizeof(FerroxTxDTrailer) == 10, "D-trailer records");
#endif

#endif
