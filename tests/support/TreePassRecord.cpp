/*
 * Builds a 16-byte record, restoring the sentinel over the size its constructor wrote.
 */
#include "TreePassRecord.h"

RecordBytes TreePassRecord(bool isStart, void* userData)
{
    RecordBytes record(16);
    record.PutWord(0, 0xCDCDCDCDu);
    record.PutWord(4, isStart ? 1u : 0u);
    record.PutPointer(kPassUserDataOffset, userData);
    return record;
}
