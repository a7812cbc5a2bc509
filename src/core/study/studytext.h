#pragma once
// What a node of the study trees shows: its text and the coloured runs it is drawn in.

#include "nav/textruns.h"

#include <QString>

class TDmParse;
class TVirtualNode;
struct TNodeDisplayState;

// Text of a node of the outline or category tree.
QString GetStudyNodeText(const TNodeDisplayState& state, const TVirtualNode* node);
// The same text in runs: a document row's section attributes and cross-reference mark are runs of
// their own; every other row is one plain run.
TTextRuns GetStudyTextRuns(const TNodeDisplayState& state, const TVirtualNode* node);
