#pragma once

#include "vok/model/gen_list.h"

class CVokDocHeaderObj;
class CVokDocPartObj;
class CVokDocRowObj;

// The model's lists never destroy what they hold, so whoever retires objects frees them with
// these, once nothing refers to them any more.

// Destroys the row and its properties.
void VokDeleteRow(CVokDocRowObj* row);
// Destroys the header and its properties.
void VokDeleteHeader(CVokDocHeaderObj* header);
// Destroys the part with its header, the header's properties, its rows and their properties.
void VokDeletePart(CVokDocPartObj* part);
// Destroys every part of list 0 of a part list and empties it.
void VokDeleteAllParts(CVokGenList<1>& parts);
