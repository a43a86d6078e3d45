/*
 * Limits a node request to NodesFlag, overwriting whatever SearchType held before.
 */
#include "geometry/SnapNode.h"

void TNodeSnapData::Initialise() { SearchType = NodesFlag; }
