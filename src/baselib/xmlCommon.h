// The XML vocabulary shared by the project readers and writers in one
// include: the name registry and the text forms of attribute values.
#pragma once

#include "baselib/xmlAttribute.h"
#include "baselib/xmlAttributeValue.h"
#include "baselib/xmlNames.h"
#include "baselib/xmlTextForm.h"
