// Field and element names for log lines.
#include "datastruct/fieldnames.h"

#include "baselib/xmlNames.h"

const char* FieldNameForLog(int id) { return TXMLNames::GetXMLNameUtf8(id); }
