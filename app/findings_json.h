#pragma once
// Design check findings as JSON.

#include <vector>

#include <QJsonArray>

#include "check/finding.h"

namespace kestrel {

// One object per finding: "kind" (stable id), "severity" ("error", "warning", "note"),
// "image", "role", "button" (its label "3", "N", ... or null), "rect" (null, or "left", "top",
// "right", "bottom" with "inclusive": true: right and bottom are the last column and row) and
// "message".
QJsonArray findingsToJson(const std::vector<Finding>& findings);

}  // namespace kestrel
