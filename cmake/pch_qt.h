// Precompiled header: the heavy Qt and standard headers most sources use.
#pragma once
#include <QString>
#include <QStringList>
#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
