/*
 * Cuts the name to show out of a path; one ending in its separator gives an empty name.
 */
#include "vok/file/document_name.h"

CString VokDocumentFileName(const CString& pathName) {
    if (pathName.IsEmpty()) {
        return "Untitled.Vok";
    }
    int cut = pathName.ReverseFind('\\');
    if (cut < 0) {
        cut = pathName.ReverseFind('/');
    }
    return cut < 0 ? pathName : pathName.Mid(cut + 1);
}
