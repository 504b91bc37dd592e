#pragma once

#include <QCoreApplication>
#include <QString>

class QComboBox;

// The sensor list of a multi-sensor window, kept as the entries of its
// sensor selection box: entry 0 is the off entry, every further entry one
// sensor in the order offered, with its availability, alias, host name, type
// and serial number as item data. An entry's text is its channel mark
// ("[  ]" or "[n]") and the sensor's selection name. Filling the list never
// notifies a change of the selection, so it never reassigns a channel.
class CMultiSensorList
{
    Q_DECLARE_TR_FUNCTIONS(CMultiSensorList)

public:
    enum E_ROLE {
        ROLE_AVAILABLE = Qt::UserRole,
        ROLE_ALIAS = Qt::UserRole + 2,
        ROLE_HOST = Qt::UserRole + 3,
        ROLE_TYPE = Qt::UserRole + 4,
        ROLE_SERIAL = Qt::UserRole + 5,
    };

    explicit CMultiSensorList(QComboBox* pBox);

    // A type that the sensor window offers when it finds no sensor.
    static bool isSimulated(const QString& sType);

    // Leaves the off entry alone.
    void clear();
    // Appends a sensor unless an entry matches it; false when none was added
    // because the box is full (a warning names the sensor).
    bool add(const QString& sType, const QString& sSerial, const QString& sHost, const QString& sAlias,
             bool bAvailable);
    // The last entry that is the sensor, -1 when none.
    int find(const QString& sType, const QString& sSerial, const QString& sHost) const;
    // The first entry that is the sensor (the one a channel's panel shows), -1 when none.
    int findFirst(const QString& sType, const QString& sSerial, const QString& sHost) const;
    QString alias(const QString& sType, const QString& sSerial, const QString& sHost) const;
    // A new alias; the entry loses its channel mark until the next marking.
    void updateAlias(const QString& sType, const QString& sSerial, const QString& sHost, const QString& sAlias);
    // Removes every channel mark.
    void resetMarks();
    // Marks the sensor's entry with iChannel (from 1; below 1 no mark).
    void mark(const QString& sType, const QString& sSerial, const QString& sHost, int iChannel);
    bool isAvailable(int iIndex) const;

private:
    bool matches(int iIndex, const QString& sType, const QString& sSerial, const QString& sHost) const;
    static QString entryText(int iChannel, const QString& sType, const QString& sSerial, const QString& sHost,
                             const QString& sAlias);

    QComboBox* m_pBox;
};
