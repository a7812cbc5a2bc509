#pragma once
// Objects that tree population creates for a node (sections, leaves, studies, metadata rows read
// afresh from the backbones) belong to the node: its record is marked NeedFreeManually and the
// objects go when the node is freed. Records that point into the model are not marked.

class TItemNodeInfo;
class TVirtualTree;

// Frees what a marked record owns and clears its pointers; unmarked records are left alone.
void FreeNodeObjects(TItemNodeInfo& info);
// Makes tree free the owned objects of every node it frees (sets its free-node callback).
void OwnNodeObjects(TVirtualTree& tree);
