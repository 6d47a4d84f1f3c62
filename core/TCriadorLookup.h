#pragma once
// The lookup binder of a code field: made once per code field in the
// screen's creation, it hooks the code edit and its search button so that
//   - the button (or Space in the code field) opens the lookup over the
//     record list and copies the chosen row into the code and description
//     fields;
//   - leaving the field after typing a code fills the descriptions from the
//     by-code statement, or opens the lookup when the code does not exist;
//     a code of digits that is no whole number ("1,2", "12a") is refused
//     on leaving, naming the field, before the database is asked (a code
//     field takes digits when its key column is no text, letters when it
//     is);
//   - changing the code clears the descriptions (and the dependent code
//     fields).
// It asks its provider for the two statements (TCriadorSQL.h):
//
//     new TCriadorLookup(EditMun, {EditMunDes}, bbMun,
//                        TCriadorSQL("mun", "muncod", "mundes").Provedor());
//
// The binder belongs to its code field (freed with it). An event the
// screen had already bound keeps the screen's handler; a button with its own
// OnClick keeps it and has it called, with the code field as Sender,
// whenever the field is left holding text.

#include "core/FormBusca.h"
#include "core/TCriadorSQL.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QWidget;
class TButton;
class TDataSet;

class TCriadorLookup : public QObject
{
    Q_OBJECT
public:
    TCriadorLookup(QWidget *codigo, const QList<QWidget *> &alvos, TButton *botao, TProvedorSQL provedor);
    // The dataset argument has no effect: a data-aware code field's own
    // data source gives the dataset.
    TCriadorLookup(QWidget *codigo, const QList<QWidget *> &alvos, TButton *botao, TDataSet *dataSet,
                   TProvedorSQL provedor);
    ~TCriadorLookup() override;

    // For chaining a flag after the creation.
    TCriadorLookup *Instancia() { return this; }
    // Code fields that depend on this one, cleared when it changes.
    void DefinirDependentes(const QList<QWidget *> &edits);
    // Rows of the lookup whose field shows `valor` are painted `cor`.
    void DefinirDestaque(const QString &campo, const QString &valor, TColor cor);

    QString TextoCodigo() const;
    // The provider's by-code statement, for a check of the code elsewhere
    // (a bulk screen's apply).
    QString SQLPorCodigo() const;
    // The provider's search statement, its first column the key.
    QString SQLBusca() const;
    // The code differs, leading zeros aside, from the one on entry.
    bool CodigoAlterado() const;
    // The chosen code or codes as a quoted SQL list ('1','5'); '' when none.
    QString CodigosSelecionados() const;
    // A button as Sender opens the lookup; the code field as Sender checks
    // the code when it changed (a code of digits that is no whole number is
    // refused first, naming the field: the message, then the silent abort
    // that keeps the focus in the field). Returns the lookup's result.
    bool ExecutarLookup(TObject *Sender);

    // Only digits (with comma, Backspace and Enter) may be typed, and a
    // code left that is no whole number is refused. Unset, the key column
    // decides (the first column of the search statement): a text key takes
    // letters, any other key digits only. A screen's setting wins.
    class OpcaoDigitos
    {
    public:
        OpcaoDigitos &operator=(bool valor)
        {
            m_definida = valor;
            return *this;
        }
        operator bool() const;

    private:
        friend class TCriadorLookup;
        explicit OpcaoDigitos(const TCriadorLookup &dono) : m_dono(dono) {}
        const TCriadorLookup &m_dono;
        std::optional<bool> m_definida;
    };
    OpcaoDigitos SoDigitos{*this};
    // The button opens the multi-selection lookup (every row).
    bool MultiSelecao = false;
    // False: the text left in the field is searched as a text, not a code.
    bool PorCodigo = true;
    // Names the field when a code typed is refused; empty: the data field's
    // label, else the caption of the label just left of the code field on
    // its row or just above it.
    QString Rotulo;

    void EditEnter(TObject *Sender);
    void EditChange(TObject *Sender);
    void EditExit(TObject *Sender);
    void EditKeyPress(TObject *Sender, QChar &Key);
    void BotaoClick(TObject *Sender);

private:
    bool ValidarCodigo(QWidget *codigo, const QString &sqlCodigo, const QString &sqlBusca);
    // Whether the key column of the search statement is no text.
    bool chaveNumerica() const;
    bool PesquisarTexto(QWidget *codigo, const QString &sqlBusca);
    QString sql(quint8 tipo) const;
    void ConfereCodigoDigitado() const;

    QPointer<QWidget> m_codigo;
    QList<QWidget *> m_alvos;
    QList<QWidget *> m_dependentes;
    QPointer<TButton> m_botao;
    TDataSet *m_dataSet = nullptr;
    TProvedorSQL m_provedor;
    std::optional<TLookupDestaque> m_destaque;
    QString m_codigoEntrada;
    TNotifyEvent m_botaoHandler;
};
