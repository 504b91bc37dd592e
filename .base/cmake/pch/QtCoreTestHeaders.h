// The QtCore headers with Qt Test, precompiled for the tests.
#pragma once
#include "QtCoreHeaders.h"
#include <QtTest/QtTest>
