// Field and element names for log lines.
#include "datastruct/fieldnames.h"

const char* FieldNameForLog(int /*id*/) { return ""; }
