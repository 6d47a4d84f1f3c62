#pragma once
// "Protesto de Títulos": open receivable documents, listed not protested or
// protested; the marked ones get their protest data ("Protestar") or lose it
// ("Estornar"), in one transaction; the letter of the marked protested ones.

#include "core/TFormBase.h"
#include "finance/receivables/PainelProtesto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <memory>
#include <vector>

class TCheckBox;
class TDateTimePicker;
class TCriadorLookupGrid;
class TDBGrid;
class TRadioGroup;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormProtesta : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormProtesta(QWidget *parent = nullptr);
    ~TFormProtesta() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbProtestar, *tbCarta, *tbSair;
    kv::PainelProtesto Filtro;
    TRadioGroup *RGSituacao;
    TDateTimePicker *DTPProtesto1, *DTPProtesto2;
    TCheckBox *CheckQualquerProtesto;
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar1;
    TQuery QueryDoc;
    TDataSource DsDoc;
    // Marking, the marked total and the title clicks over QueryDoc.
    kv::ListaProtesto Lista;
    // The portfolio code column's lookup, made at the first selection.
    std::unique_ptr<TCriadorLookupGrid> LookupsGrade;

    void FormShow(TObject *Sender);
    void tbSelecionarClick(TObject *Sender);
    void tbProtestarClick(TObject *Sender);
    void tbCartaClick(TObject *Sender);
    void MarcarLinha();
    void RGSituacaoClick();

private:
    bool Protestados() const;
    std::vector<int> Marcados();
};

extern TFormProtesta *FormProtesta;
