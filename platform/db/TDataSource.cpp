/*
 * Connects one TDataSet to any number of TDataLinks: each link registers with its source through
 * SetDataSource, the source registers with the dataset through SetDataSet, and the dataset's
 * events reach notify, which passes them to every link and then to the source's own handlers. A
 * disabled source reports dsInactive whatever the dataset's state. m_lastState holds the state
 * last reported, so ActiveChanged and EditingChanged fire only on a change. Both destructors
 * unhook their side, so neither object keeps a pointer to the destroyed one.
 */
#include "platform/db/TDataSource.h"

#include "platform/db/TDataSet.h"

#include <algorithm>

TDataLink::~TDataLink()
{
    if (m_dataSource)
        m_dataSource->removeLink(this);
}

void TDataLink::SetDataSource(TDataSource *ds)
{
    if (ds == m_dataSource)
        return;
    if (m_dataSource)
        m_dataSource->removeLink(this);
    m_dataSource = ds;
    if (ds)
        ds->addLink(this);
    // These fire even when ds is null, so the link sees its data go away.
    ActiveChanged();
    DataSetChanged();
}

TDataSet *TDataLink::DataSet() const
{
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

bool TDataLink::Active() const
{
    return m_dataSource && m_dataSource->State() != dsInactive;
}

bool TDataLink::Editing() const
{
    const TDataSetState s = m_dataSource ? m_dataSource->State() : dsInactive;
    return s == dsEdit || s == dsInsert;
}

TDataSource::~TDataSource()
{
    // The pointer is cleared directly rather than through SetDataSource, so no link event fires
    // during destruction.
    for (TDataLink *l : m_links)
        l->m_dataSource = nullptr;
    if (m_dataSet)
        m_dataSet->removeDataSource(this);
}

void TDataSource::SetDataSet(TDataSet *ds)
{
    if (ds == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeDataSource(this);
    m_dataSet = ds;
    if (ds)
        ds->addDataSource(this);
    // State() now reads the new dataset while m_lastState still holds the old one's, so a switch
    // between an active and an inactive dataset raises ActiveChanged.
    notify(deUpdateState, nullptr);
    notify(deDataSetChange, nullptr);
}

void TDataSource::SetEnabled(bool v)
{
    if (m_enabled == v)
        return;
    m_enabled = v;
    // The links see the data go away when disabled and come back when enabled.
    notify(deUpdateState, nullptr);
    if (v)
        notify(deDataSetChange, nullptr);
}

TDataSetState TDataSource::State() const
{
    if (!m_dataSet || !m_enabled)
        return dsInactive;
    return m_dataSet->State();
}

void TDataSource::Edit()
{
    // Does nothing while already editing, inactive, or when AutoEdit is off.
    if (AutoEdit && m_dataSet && m_dataSet->State() == dsBrowse)
        m_dataSet->Edit();
}

void TDataSource::addLink(TDataLink *l)
{
    m_links.push_back(l);
}

void TDataSource::removeLink(TDataLink *l)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), l), m_links.end());
}

void TDataSource::notify(TDataEvent event, TField *field)
{
    // When disabled, only deUpdateState passes, and only while the last state reported was active.
    // SetEnabled(false) thus delivers one change to dsInactive, and later events are dropped until
    // it is enabled again.
    if (!m_enabled && !(event == deUpdateState && m_lastState != dsInactive))
        return;
    // A copy, so a handler that adds or removes links does not disturb the loops.
    const std::vector<TDataLink *> links = m_links;
    switch (event) {
    case deUpdateState: {
        const TDataSetState now = State();
        // Browse to edit keeps wasActive and isActive both true and turns editing on, so only
        // EditingChanged fires.
        const bool wasActive = m_lastState != dsInactive, isActive = now != dsInactive;
        const bool wasEditing = m_lastState == dsEdit || m_lastState == dsInsert;
        const bool editing = now == dsEdit || now == dsInsert;
        m_lastState = now;
        if (wasActive != isActive)
            for (TDataLink *l : links)
                l->ActiveChanged();
        if (wasEditing != editing)
            for (TDataLink *l : links)
                l->EditingChanged();
        if (OnStateChange)
            OnStateChange(this);
        break;
    }
    case deDataSetChange:
        for (TDataLink *l : links)
            l->DataSetChanged();
        if (OnDataChange)
            OnDataChange(this, nullptr);
        break;
    case deDataSetScroll:
        for (TDataLink *l : links)
            l->DataSetScrolled();
        if (OnDataChange)
            OnDataChange(this, nullptr);
        break;
    case deRecordChange:
        for (TDataLink *l : links)
            l->RecordChanged(nullptr);
        if (OnDataChange)
            OnDataChange(this, nullptr);
        break;
    case deFieldChange:
        for (TDataLink *l : links)
            l->RecordChanged(field);
        if (OnDataChange)
            OnDataChange(this, field);
        break;
    case deUpdateRecord:
        for (TDataLink *l : links)
            l->UpdateData();
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    case deRecordsAppended:
        for (TDataLink *l : links)
            l->RecordsAppended();
        if (OnDataChange)
            OnDataChange(this, nullptr);
        break;
    case deFocusControl: {
        bool handled = false;
        // The first link that sets handled stops the rest.
        for (TDataLink *l : links)
            if (!handled)
                l->FocusControl(field, handled);
        break;
    }
    }
}
