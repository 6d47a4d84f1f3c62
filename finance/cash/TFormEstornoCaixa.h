#pragma once
// "Estorno de Caixa": the current company's cash movements in effect of a
// posting period (and of one register, when given), with or without a
// management account, listed for marking; "Gravar" reverses the marked
// ones, each on its own, refusing those already reversed or on a closed day
// and reversing the others.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QList>

#include <memory>

class TBitBtn;
class TColumn;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TPanel;
class TToolBar;
class TToolButton;

class TFormEstornoCaixa : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormEstornoCaixa(QWidget *parent = nullptr);
    ~TFormEstornoCaixa() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbGravar, *tbAjuda, *tbSair;
    TGroupBox *GroupBoxFiltros;
    TDateTimePicker *DTPLanc1, *DTPLanc2;
    TEdit *EditCxCod, *EditCxDes;
    TBitBtn *bbCx;
    TDBGrid *DBGrid1;
    TQuery QueryCxmv;
    TDataSource DsCxmv;

    // The codes of the rows marked now, in list order.
    QList<int> Marcados();

    void FormShow(TObject *Sender);
    void tbSelecionarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);

private:
    void tituloClicado(TColumn *coluna);
    void filtraMarcados(bool filtrar);

    std::unique_ptr<TGridCustomizado> m_marcas;
};

extern TFormEstornoCaixa *FormEstornoCaixa;
