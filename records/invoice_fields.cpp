/*
 * Decodes the card fields of an "INVOL" record and the line items of its page, each through a
 * binding table built once on first use. Unpack and Fields walk the same table, so a binding added
 * there is both decoded and described. LineItemsOf cuts each item out of the record by position
 * and decodes it with the item table.
 */
#include "records/invoice_fields.h"

#include "base/basic_text.h"

namespace tervalo {
namespace {

using I = InvoiceCardFields;
using L = InvoiceLineItem;
using E = Encoding;

// Serial_1 and Serial_1_Key bind the same bytes: one decoded from its compressed form, the other
// kept as stored. Page reads the byte at kChainFlag.
std::vector<FieldBinding<InvoiceCardFields>> MakeInvoiceTable() {
  return {
      IntegerField("Bill_To", 'L', invol::kBillTo, &I::Bill_To),
      IntegerField("Ship_To", 'D', invol::kShipTo, &I::Ship_To),
      FixedField("Meter", 'D', invol::kMeter, FixedPoint::kTenths, &I::Meter),
      // Bytes 51-62 and 63-74 hold 18 characters each.
      TextField("Serial_1", E::kCompressed, invol::kSerial1, invol::kSerialLength, &I::Serial_1),
      TextField("Serial_1_Key", E::kPlain, invol::kSerial1, invol::kSerialLength, &I::Serial_1_Key),
      TextField("Serial_2", E::kCompressed, invol::kSerial2, invol::kSerialLength, &I::Serial_2),
      DateField("Date_In", 'J', invol::kDateIn, &I::Date_In),
      IntegerField("Delivery", 'B', invol::kDelivery, &I::Delivery),
      IntegerField("Page", 'B', invol::kChainFlag, &I::Page),
      IntegerField("Item_Count", 'B', invol::kItemCount, &I::Item_Count),
  };
}

// Positions count within the item.
std::vector<FieldBinding<InvoiceLineItem>> MakeLineItemTable() {
  // Remark and Part_Number both begin at position 3; IsRemark decides which of them the item
  // carries.
  return {
      TextField("Item_Code", E::kCompressed, 1, 2, &L::Item_Code),
      TextField("Remark", E::kCompressed, 3, 24, &L::Remark),
      TextField("Part_Number", E::kCompressed, 3, 12, &L::Part_Number),
      // Bytes 15-16 are not shown.
      TextField("Description", E::kCompressed, 17, 14, &L::Description),
  };
}

}  // namespace

const std::vector<FieldBinding<InvoiceCardFields>>& InvoiceCardFields::FieldTable() {
  // Built on the first call only, under the language's thread-safe static initialisation.
  static const std::vector<FieldBinding<InvoiceCardFields>> table = MakeInvoiceTable();
  return table;
}

void InvoiceCardFields::Unpack(std::string_view Rec) { UnpackFields(FieldTable(), *this, Rec); }

FieldList InvoiceCardFields::Fields() const { return DescribeFields(FieldTable(), *this); }

const std::vector<FieldBinding<InvoiceLineItem>>& InvoiceLineItem::FieldTable() {
  static const std::vector<FieldBinding<InvoiceLineItem>> table = MakeLineItemTable();
  return table;
}

void InvoiceLineItem::Unpack(std::string_view Item) { UnpackFields(FieldTable(), *this, Item); }

FieldList InvoiceLineItem::Fields() const { return DescribeFields(FieldTable(), *this); }

std::vector<InvoiceLineItem> LineItemsOf(std::string_view record, int32_t item_count) {
  std::vector<InvoiceLineItem> items;
  for (int32_t i = 0; i < item_count; ++i) {
    // Positions are 1-based: item 0 starts at 161 and ends at 204, item 1 starts at 205.
    const int64_t start = kLineItemsPosition + int64_t{kLineItemLength} * i;
    // A count larger than the record holds would read bytes that are not items.
    if (start + kLineItemLength - 1 > static_cast<int64_t>(record.size())) break;
    InvoiceLineItem item;
    item.Unpack(Mid(record, start, kLineItemLength));
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace tervalo
