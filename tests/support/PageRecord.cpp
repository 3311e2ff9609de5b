/*
 * Lays page fields out at fixed offsets, leaving the sentinel in between.
 */
#include "PageRecord.h"

RecordBytes PageRecord(const PageFields& fields)
{
    // Capacity 84 keeps every write in bounds when a smaller size is declared.
    RecordBytes record(fields.size, 84);
    record.PutPointer(36, fields.path);
    record.PutWord(40, static_cast<uint32_t>(fields.passOver));
    record.PutPointer(44, fields.title);
    record.PutPointer(52, fields.content);
    record.PutWord(60, static_cast<uint32_t>(fields.needsConversion));
    record.PutWord(72, static_cast<uint32_t>(fields.pageKind));
    record.PutPointer(80, fields.userData);
    return record;
}
