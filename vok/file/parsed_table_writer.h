#pragma once

#include <ostream>

class CVokParser;

// Writes the table that parser has open, from the part it stands before to the last, in the
// layout CVokPartList::Write gives the same table once loaded, without building the model:
// `vok format` needs nothing but the text. theLineMap is left as it was. Always 1.
int VokWriteParsedTable(CVokParser& parser, std::ostream& out);
