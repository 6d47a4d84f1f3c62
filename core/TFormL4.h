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

    TLookupDestaque Destaque;
    bool DestaqueAtivo = false;
    // A row was chosen (double click or Enter).
    bool Escolhido = false;

    void FormCreate(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void DBGridBColEnter(TObject *Sender);
    void DBGridBKeyPress(TObject *Sender, QChar &Key);
    void DBGridBDblClick(TObject *Sender);
    void DBGridBTitleClick(TColumn *Column);
    void DBGridBDrawColumnCell(TObject *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               TGridDrawState State);
    void Timer1Timer(TObject *Sender);

    static bool ColunaTexto;

private:
    TDMLoc &m_dm;
};
