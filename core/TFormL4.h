#pragma once
// The search form over the shared search module ("Pesquisar"): its query
// stays open after the form closes, so the next search with the same
// statement shows the same result again. It searches at every typed key
// and paints rows by a highlight rule.

#include "core/FormBusca.h"

class TDMLoc;

class TFormL4 : public kv::FormBusca
{
    Q_OBJECT
public:
    explicit TFormL4(QWidget *parent = nullptr);
    ~TFormL4() override;

    // A row was chosen (double click or Enter).
    bool Escolhido = false;

    TQuery &Consulta() override;
    void FormCreate(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void DBGridBKeyPress(TObject *Sender, QChar &Key) override;
    void DBGridBDblClick(TObject *Sender) override;

    static bool ColunaTexto;

private:
    TDMLoc &m_dm;
};
