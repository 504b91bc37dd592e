/*
 * Checks which VISA functions the simulated library offers in two builds. Each test creates its
 * own SimVisaApi, requires it to be loaded and compares the names that missing() collects with the
 * exact list it expects. The tests share no state, so their order does not matter.
 */
#include "SimVisaApi.h"

#include <QtTest>

// The variant built for the binding-failure tests lacks viStatusDesc and
// nothing else; the full library has every function.
class TestSimVisaVariant : public QObject
{
    Q_OBJECT

private:
    // Returns the names of the unbound functions in the order of the checks below; an empty list
    // means all of them are bound. A function without a check here can be absent unnoticed.
    static QStringList missing(SimVisaApi& cApi)
    {
        QStringList cMissing;
        auto check = [&](const char* pszName, const void* pFunction) {
            if (!pFunction)
                cMissing << pszName;
        };
        // The function pointers differ in type, so each is cast to const void* for the one lambda,
        // which only tests it for null.
        check(visafn::OpenDefaultRM::s_pszName, reinterpret_cast<const void*>(cApi.openDefaultRM));
        check(visafn::StatusDesc::s_pszName, reinterpret_cast<const void*>(cApi.statusDesc));
        check(visafn::Open::s_pszName, reinterpret_cast<const void*>(cApi.open));
        check(visafn::Close::s_pszName, reinterpret_cast<const void*>(cApi.close));
        check(visafn::Clear::s_pszName, reinterpret_cast<const void*>(cApi.clear));
        check(visafn::GpibControlREN::s_pszName, reinterpret_cast<const void*>(cApi.gpibControlREN));
        check(visafn::SetAttribute::s_pszName, reinterpret_cast<const void*>(cApi.setAttribute));
        check(visafn::GetAttribute::s_pszName, reinterpret_cast<const void*>(cApi.getAttribute));
        check(visafn::SetBuf::s_pszName, reinterpret_cast<const void*>(cApi.setBuf));
        check(visafn::Write::s_pszName, reinterpret_cast<const void*>(cApi.write));
        check(visafn::Read::s_pszName, reinterpret_cast<const void*>(cApi.read));
        check(visafn::ReadSTB::s_pszName, reinterpret_cast<const void*>(cApi.readSTB));
        check(visafn::FindRsrc::s_pszName, reinterpret_cast<const void*>(cApi.findRsrc));
        check(visafn::FindNext::s_pszName, reinterpret_cast<const void*>(cApi.findNext));
        check(visafn::ReadAsync::s_pszName, reinterpret_cast<const void*>(cApi.readAsync));
        check(visafn::EnableEvent::s_pszName, reinterpret_cast<const void*>(cApi.enableEvent));
        check(visafn::DisableEvent::s_pszName, reinterpret_cast<const void*>(cApi.disableEvent));
        check(visafn::WaitOnEvent::s_pszName, reinterpret_cast<const void*>(cApi.waitOnEvent));
        // hasControl() gives a bool, so the address of cApi serves as any non-null pointer.
        check(s_pszSimVisaControl, cApi.hasControl() ? &cApi : nullptr);
        return cMissing;
    }

private slots:
    void fullLibraryHasEveryFunction()
    {
        SimVisaApi cApi;
        // QVERIFY leaves the test on failure, so an unloaded library is not reported as a list of
        // missing names.
        QVERIFY(cApi.isLoaded());
        QCOMPARE(missing(cApi), QStringList());
    }

    void variantLacksOnlyStatusDesc()
    {
        SimVisaApi cApi(simVisaLibrary(LUMETRA_SIMVISA_NO_STATUS_DESC_LIBRARY));
        QVERIFY(cApi.isLoaded());
        // A second unbound function would lengthen the list and fail this too.
        QCOMPARE(missing(cApi), QStringList({ "viStatusDesc" }));
        // The rest works as in the full library.
        ViSession iRm = VI_NULL;
        // A failed open ends the test here, so close() only gets a session that was opened.
        QCOMPARE(cApi.openDefaultRM(&iRm), VI_SUCCESS);
        QCOMPARE(cApi.close(iRm), VI_SUCCESS);
    }
};

QTEST_GUILESS_MAIN(TestSimVisaVariant)
#include "tst_simvisa_variant.moc"
