#pragma once
// "Manutenção de Comissões de Frota": for one fleet region, the trip
// commission of each fleet category. Rows are stored in the list by Enter
// in "Valor" and written by Gravar, the new rows taking their keys then.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registers/RotinasCadastros.h"

#include <QObject>

#include <memory>

class TDBGrid;
class TEdit;
class TGroupBox;
class TPanel;
class TStatusBar;
class TToolBar;
class TToolButton;

class TDMComissViagem : public QObject
{
public:
    explicit TDMComissViagem(QObject *parent = nullptr);
    ~TDMComissViagem() override;

    TQuery QComissViagem;
    TUpdateSQL USComissViagem;
    TDataSource DsComissViagem;

    void Abre(int regiao);
    // In one transaction: every row still without its key draws it, then
    // every pending change is applied. Nothing stays of a failed save; the
    // rows stay pending.
    void Grava();
};

class TFormComissViagem : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormComissViagem(QWidget *parent = nullptr);
    ~TFormComissViagem() override;

    TToolBar *ToolBar1;
    TToolButton *tbAlterar, *tbGravar, *tbBuscar, *tbAjuda, *tbSair;
    TPanel *PanelCodigo;
    TEdit *EditRegCod, *EditRegDes;
    TGroupBox *GroupBox1;
    kv::CodigoBusca Categoria;
    TEdit *EditCategFrotaCod, *EditVlFixo, *EditValor;
    TDBGrid *DBGridCategFrota;
    TStatusBar *StatusBar1;

    TDMComissViagem &Modulo() const { return *m_dm; }
    bool Alterando() const { return m_alterando; }

    void EscolheRegiao(int codigo);
    void tbAlterarClick(TObject *Sender);
    bool tbGravarClick(TObject *Sender);
    // Enter in "Valor".
    void ArmazenaEntrada();
    // The category field left with a new code, or its search used.
    void CategoriaEscolhida();

private:
    void FormKeyPress(TObject *Sender, QChar &Key);
    void FormCloseQuery(TObject *Sender, bool &CanClose);
    void tbBuscarClick(TObject *Sender);
    void estado(bool alterando);
    void limpaEntrada();

    std::unique_ptr<TDMComissViagem> m_dm;
    bool m_alterando = false;
    int m_regiao = 0;
};

extern TFormComissViagem *FormComissViagem;
