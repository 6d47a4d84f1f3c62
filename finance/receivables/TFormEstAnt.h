#pragma once
// "Estorno de Antecipação": anticipated receivables ('AN'), each with the
// amount to reverse; the marked ones are reversed in one transaction by the
// document data module (EstornarAntecipacoes).

#include "core/TFormBase.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QString>

class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGroupBox;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormEstAnt : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormEstAnt(QWidget *parent = nullptr);
    ~TFormEstAnt() override;

    QString Modo = QStringLiteral("RECEBER");
    TToolBar *ToolBar1;
    TToolButton *tbGravar, *ToolButton3, *tbAjuda, *tbSair;
    TEdit *EditDoc, *EditNF, *EditTCCod, *EditDev, *EditValor;
    TDateTimePicker *DTPVenc1, *DTPVenc2, *DTPcompetencia;
    TCheckBox *CheckQData, *CBCompetencia;
    TComboBox *ComboData;
    TGroupBox *GroupEstorno;
    TQuery QueryDoc;
    TDataSource DsDoc;
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar2;

    void FormShow(TObject *Sender);
    void Selecionar();
    void MarcarLinha();
    void MostrarTotal();
    void tbGravarClick();

private:
    kv::FiltroListaEstorno m_filtro;
};

extern TFormEstAnt *FormEstAnt;
