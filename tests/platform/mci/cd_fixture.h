// Shared by the CD tests: a fixture that leaves the drive stopped after each test (the drive
// outlives its devices and the test); the device calls are in cd_device.h.
#pragma once
#include <gtest/gtest.h>
#include <mmsystem.h>

#include "cd_device.h"
#include "mci_fixture.h"

namespace cdtest {

class CdTest : public mcitest::ScratchDirTest {
protected:
    void TearDown() override {
        MCIDEVICEID id;
        if (open_cd(&id) == 0) {
            mciSendCommandA(id, MCI_STOP, 0, 0);
            close_cd(id);
        }
        ScratchDirTest::TearDown();
    }
};

}  // namespace cdtest
