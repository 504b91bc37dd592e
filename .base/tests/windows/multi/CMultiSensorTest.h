#pragma once

#include "CLegacyBus.h"
#include "CVisaSensorTest.h"
#include "MultiDlgTestSteps.h"

// Base of the multi-sensor window tests: the two three-antenna sensors of
// MultiDlgTestSteps::twoOtaSensors() beside the sensors of CVisaSensorTest,
// and legacy sensors on the simulated bus that each test plugs itself.
class CMultiSensorTest : public CVisaSensorTest
{
    Q_OBJECT

protected:
    CLegacyBus m_cBus;

protected slots:
    void init()
    {
        CVisaSensorTest::init();
        control(MultiDlgTestSteps::twoOtaSensors());
    }
    void cleanup()
    {
        m_cBus.cleanup();
        CVisaSensorTest::cleanup();
    }
};
