// The widget headers with Qt Test, precompiled for the tests of windows and widgets.
#pragma once
#include "QtWidgetsHeaders.h"
#include <QtTest/QtTest>
