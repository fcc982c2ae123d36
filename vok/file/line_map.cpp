/*
 * Defines the one line map that the header declares extern.
 */
#include "vok/file/line_map.h"

CVokLineMap theLineMap;
