#pragma once
// Where the fields of an "INVOL" record sit: 1-based positions within the record, with the
// packing each is stored in. The board reads jobs by them, the card reads its fields by them and
// the share builders write them here; a byte of the record is named nowhere else.

#include <cstdint>

namespace tervalo::invol {

// A job's first record: kind (C: 80 job, 81 quote), its customers and unit.
inline constexpr int32_t kKind = 1;           // C
inline constexpr int32_t kBillTo = 3;         // L
inline constexpr int32_t kShipTo = 7;         // D, 0: none
inline constexpr int32_t kMeter = 14;         // D, in tenths
// Bytes 27-50: two compressed descriptions (15 characters in 10 bytes, 21 in 14), or for a
// part-list job a brand (D), a model (18 characters) and a key tail (3 characters).
inline constexpr int32_t kUnit = 27;
inline constexpr int32_t kUnitLength = 24;
inline constexpr int32_t kDescription1 = 27;  // 10 bytes
inline constexpr int32_t kDescription1Length = 10;
inline constexpr int32_t kDescription2 = 37;  // 14 bytes
inline constexpr int32_t kDescription2Length = 14;
inline constexpr int32_t kBrand = 27;         // D, part-list jobs
inline constexpr int32_t kModel = 30;         // 18 characters, part-list jobs
inline constexpr int32_t kModelLength = 18;
inline constexpr int32_t kKeyTail = 48;       // 3 characters, part-list jobs
inline constexpr int32_t kKeyTailLength = 3;
inline constexpr int32_t kSerial1 = 51;       // 18 characters compressed into 12 bytes
inline constexpr int32_t kSerial2 = 63;
inline constexpr int32_t kSerialLength = 12;
inline constexpr int32_t kReference = 75;     // L
inline constexpr int32_t kHold = 79;          // B, 0: the job shows
inline constexpr int32_t kDateIn = 95;        // C, a day number
inline constexpr int32_t kRequest = 97;       // B, the request number minus 1
inline constexpr int32_t kStatus = 99;        // one character: O, C, B
inline constexpr int32_t kDelivery = 100;     // B, 1 to 30
inline constexpr int32_t kJobNumber = 101;    // C
inline constexpr int32_t kLink = 110;         // K, its absolute value: the chain's next record
inline constexpr int32_t kChainFlag = 115;    // B, the page; the chain goes on at 2 or more
inline constexpr int32_t kFlags = 116;        // B
inline constexpr int32_t kPartListFlag = 64;  // in kFlags: the unit is a brand, model and key tail
inline constexpr int32_t kMechanic = 141;     // B, the mechanic's number: the board's mark
inline constexpr int32_t kItemCount = 146;    // B
inline constexpr int32_t kPriority = 156;     // B, 1-8 (anything else counts as 1)
inline constexpr int32_t kLineItems = 161;    // line items of kLineItemLength bytes each
inline constexpr int32_t kLineItemLength = 44;

// A remark record of a request chain: "REMRQ", a blank, the text from kRemarkText.
inline constexpr char kRemarkMarker[] = "REMRQ";
inline constexpr int32_t kRemarkText = 7;

// The 0-based offset of a position, for code that indexes the record's bytes.
inline constexpr int32_t Offset(int32_t position) { return position - 1; }

}  // namespace tervalo::invol
