#pragma once

class CVokTableText;

// Reads the part table at path and writes it to text, each part as soon as the reader has read
// it, in the layout CVokPartList::Write gives the same table once loaded: `vok format` needs
// nothing but the text, so neither the model nor the reader's whole table is built. The
// reader's reports go to theParseErrorList (emptied first), as a load's do. False when the
// reader refuses the file; text then ends anywhere and is to be dropped. theLineMap is left as
// it was.
bool VokFormatTableFile(const char* path, CVokTableText& text);
