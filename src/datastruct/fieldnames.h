// The XML name of a field or element id, for log lines of the data store.
#pragma once

// "" for ids that have no registered name.
const char* FieldNameForLog(int id);
