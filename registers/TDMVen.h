#pragma once
// The sales data module: the register datasets of the sales side (routes,
// praças, banks, activity branches, credit-protection bodies, sales areas), each a
// one-row cached-update query with its update object and data source, and
// the handlers every one of them shares: the toolbar of the driving form
// follows the state and the rights, a new row has key 0 until its post
// draws the key from the table's sequence, and each post or delete is
// applied at once inside a transaction.
//
// Created once at program start and kept to the end. The forms that edit
// these tables hold no dataset of their own; while one is open it announces
// itself here (Serve) so the handlers can draw its toolbar and code panel.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "shell/DatasetsCompartilhados.h"

#include <QObject>

#include <map>
#include <vector>

class TDMVen : public QObject
{
public:
    explicit TDMVen(QObject *parent = nullptr);
    ~TDMVen() override;

    TQuery QueryRota;
    TUpdateSQL UsRota;
    TDataSource DsRota;

    TQuery QueryPrac;
    TUpdateSQL UsPrac;
    TDataSource dsPrac;

    TQuery QueryRA;
    TUpdateSQL UsRA;
    TDataSource DsRA;

    // Banks keep their official number, typed by the user.
    TQuery QueryBan;
    TUpdateSQL UsBan;
    TDataSource DsBan;

    TQuery QueryPCred;
    TUpdateSQL UsPCred;
    TDataSource DsPCred;

    // Campaigns; their form belongs to the commission registers.
    TQuery QueryCamp;
    TUpdateSQL USCamp;
    TDataSource DsCamp;

    TQuery QueryArea_Venda;
    TUpdateSQL UsArea_Venda;
    TDataSource DsArea_Venda;

    // The bank code when its edit began: an edit that keeps it needs no
    // duplicate check.
    int CodigoAntesDeEditar = 0;

    // The form driving the data source's toolbar, with its rights; an empty
    // form (the default, and after the form is gone) skips every step that
    // touches it.
    void Serve(TDataSource *fonte, const kv::FormServido &form);
    const kv::FormServido &Servido(const TDataSource *fonte) const;

    struct Cadastro;

private:
    void defineCadastro(const Cadastro &c);
    void atualizaBotoes(TDataSource *fonte);
    void novoRegistro(TDataSet *dataSet);
    void antesDeGravar(TDataSet *dataSet);
    void QueryBanBeforePost(TDataSet *dataSet);
    void carimbaCampanha(TDataSet *dataSet);
    const Cadastro &cadastroDe(const TDataSet *dataSet) const;

    std::vector<Cadastro> cadastros_;
    std::map<const TDataSource *, kv::FormServido> servidos_;
};

extern TDMVen *DMVen;

// The module, or an error saying it is not available (a form opened before
// the program created it).
TDMVen &ModuloVendas();
