#pragma once
// Taking orders ("EXCLUSÃO DE PEDIDO DE CARREGAMENTO") or invoices
// ("EXCLUSÃO DE NOTA FISCAL DE CARREGAMENTO") out of a loading: the loading
// is searched, its orders or invoices marked and retired; a loading left
// empty is deleted.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class QProgressBar;
class TColumn;
class TDBGrid;
class TPanel;
class TToolBar;
class TToolButton;

// What both screens share: the loading (one parameter, its code) with its
// carrier, vehicle and the vehicle's driver, the marked list of what it
// holds, and the toolbar.
class TFormRetCarBase : public TFormBase
{
    Q_OBJECT
public:
    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbBuscar;
    TToolButton *tbRetirar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelCodigo;
    TDBGrid *DBGridLista;

    TQuery QCar;
    TDataSource DsCar;
    TQuery QLista;
    TDataSource DsLista;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbBuscarClick(TObject *Sender);
    virtual void tbRetirarClick(TObject *Sender) = 0;
    // Reopens the list of the loading shown.
    void AbreLista();
    int CarregamentoAtual() const;

protected:
    TFormRetCarBase(QWidget *parent, const QString &titulo, bool comExcluidos);
    virtual QString sqlLista() const = 0;
    virtual QString sqlBusca() const = 0;
    void QCarAfterScroll();
    void GradeTitleClick(TColumn *coluna);
    virtual void buscaNaColuna(TColumn *coluna);
    // A click on the mark column's title: every row marked or unmarked.
    virtual void marcaTodas(TColumn *coluna);
};

class TFormRetPedCar : public TFormRetCarBase
{
    Q_OBJECT
public:
    explicit TFormRetPedCar(QWidget *parent = nullptr);
    ~TFormRetPedCar() override;
    void tbRetirarClick(TObject *Sender) override;

protected:
    QString sqlLista() const override;
    QString sqlBusca() const override;
    void buscaNaColuna(TColumn *) override {}
};

class TFormRetNFCar : public TFormRetCarBase
{
    Q_OBJECT
public:
    explicit TFormRetNFCar(QWidget *parent = nullptr);
    ~TFormRetNFCar() override;
    void tbRetirarClick(TObject *Sender) override;

    // Shown while every row is being marked.
    QProgressBar *Prgss;

protected:
    QString sqlLista() const override;
    QString sqlBusca() const override;
    void marcaTodas(TColumn *coluna) override;
};

extern TFormRetPedCar *FormRetPedCar;
extern TFormRetNFCar *FormRetNFCar;
