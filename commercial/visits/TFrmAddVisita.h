#pragma once
// The next-visit dialog: the date, type and text of a customer's next visit,
// checked against the server clock. It writes nothing; its caller does.

#include "core/GanchosVisitas.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TComboBox;
class TDateTimePicker;
class TMemo;

class TFrmAddVisita : public TForm
{
    Q_OBJECT
public:
    explicit TFrmAddVisita(QWidget *parent = nullptr);

    TMemo *memoaddobs;
    TDateTimePicker *DataProVisita;
    TComboBox *ComboTipo;
    TBitBtn *BitBtn1;

    // "OK": the moment not before the server's, a type chosen; then closes.
    void BitBtn1Click();
    // The values as the caller reads them after the dialog closed.
    kv::ProximaVisita Valores() const;

private:
    bool m_confirmada = false;
};

namespace kv {

// Creates the dialog with the proposal, shows it modally and gives its
// values: what the program's start sets as the next-visit hook.
ProximaVisita ExecutaAgendamentoProximaVisita(const QDateTime &proposta, const QString &texto);

} // namespace kv
