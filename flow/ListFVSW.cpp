#include "flow/ListFVSW.h"
