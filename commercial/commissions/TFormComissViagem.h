#pragma once
// "Manutenção de Comissões de Frota": for one fleet region, the trip
// commission of each fleet category. Rows are stored in the list by Enter
// in "Valor" and written by Gravar, the new rows taking their keys then.

#include "commercial/commissions/FormTabelaCategoria.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registers/RotinasCadastros.h"

#include <QObject>

#include <memory>

class TDBGrid;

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

class TFormComissViagem : public kv::FormTabelaCategoria
{
    Q_OBJECT
public:
    explicit TFormComissViagem(QWidget *parent = nullptr);
    ~TFormComissViagem() override;

    kv::CodigoBusca Categoria;
    TEdit *EditCategFrotaCod, *EditVlFixo, *EditValor;
    TDBGrid *DBGridCategFrota;

    TDMComissViagem &Modulo() const { return *m_dm; }

    void Escolhe(int codigo) override;
    bool tbGravarClick(TObject *Sender) override;
    // Enter in "Valor".
    void ArmazenaEntrada();
    // The category field left with a new code, or its search used.
    void CategoriaEscolhida();

protected:
    QList<QWidget *> CamposEntrada() const override;
    QList<QWidget *> Descricoes() const override;
    QList<QWidget *> Botoes() const override;
    QWidget *PrimeiroCampo() const override;
    void Desiste() override;

private:
    std::unique_ptr<TDMComissViagem> m_dm;
};

extern TFormComissViagem *FormComissViagem;
