#pragma once
// Disaggregation of entry invoices: the invoices still holding principal
// products, their items and an item's cuts, and the run over the invoices
// the user marks.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QSet>

class TDBGrid;
class TToolBar;
class TToolButton;

class TFormDesagregacao : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormDesagregacao(QWidget *parent = nullptr);
    ~TFormDesagregacao() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbLiberar, *tbSair;
    TQuery QueryFornNF, QNFI, QueryProCorte;
    TDataSource DsFornNF, DsNFI, DsProCorte;
    TDBGrid *DBGridFornNF, *DBGridItens, *DBGrid1;

    void tbSelecionarClick(TObject *Sender);
    void tbLiberarClick(TObject *Sender);
    // Marks or unmarks the current invoice (double-click or Space).
    void AlternaMarca();
    bool Marcada(int nota) const { return m_marcadas.contains(nota); }
    int Marcadas() const { return int(m_marcadas.size()); }

private:
    QSet<int> m_marcadas;
};

// The one instance, null while none is open.
extern TFormDesagregacao *FormDesagregacao;
