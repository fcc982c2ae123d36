/*
 * Defines the one hint object that all senders share.
 */
#include "vok/model/hint_object.h"

CVokHintObject theHintObject;
