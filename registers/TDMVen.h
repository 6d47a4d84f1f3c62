#pragma once
// The sales data module: the register datasets of the sales side (regionals,
// routes, praças, banks, credit-protection bodies, activity branches,
// campaigns, service channels, sales areas), each a one-row cached-update
// query with its update object and data source on the shared handlers of
// ModuloCadastrosPlanos; the customer sub-tables, saved with the customer;
// the driver, promoter and supervisor role rows; and the lookup-only copies
// other screens lay their searches out with.
//
// Created once at program start and kept to the end. The forms that edit
// these tables hold no dataset of their own; while one is open it announces
// itself for its data source (Serve) so the handlers can draw its toolbar
// and code panel.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registers/ModuloCadastrosPlanos.h"

#include <QVariantList>

#include <functional>

class TDMVen : public kv::ModuloCadastrosPlanos
{
public:
    explicit TDMVen(QObject *parent = nullptr);
    ~TDMVen() override;

    TQuery QueryLoc;
    TUpdateSQL UsLoc;
    TDataSource DsLoc;

    // Copies of the customers and the sellers by code: the searches of their
    // code fields take their column titles from them.
    TQuery QueryCli;
    TDataSource DsCli;
    TQuery QueryRCA;
    TDataSource DsRCA;

    // A regional is named after its supervisor.
    TQuery QueryReg;
    TUpdateSQL UsReg;
    TDataSource DsReg;

    TQuery QueryRota;
    TUpdateSQL UsRota;
    TDataSource DsRota;

    TQuery QueryPrac;
    TUpdateSQL UsPrac;
    TDataSource dsPrac;

    // Banks keep their official number, typed by the user.
    TQuery QueryBan;
    TUpdateSQL UsBan;
    TDataSource DsBan;

    TQuery QueryPCred;
    TUpdateSQL UsPCred;
    TDataSource DsPCred;

    TQuery QueryRA;
    TUpdateSQL UsRA;
    TDataSource DsRA;

    TQuery QueryCLP;
    TUpdateSQL USCLP;
    TDataSource DSCLP;

    TQuery QueryLP;
    TUpdateSQL USLP;
    TDataSource DSLP;

    TQuery QueryLPCLP;
    TUpdateSQL USLPCLP;
    TDataSource DSLPCLP;

    TQuery QueryPP;
    TUpdateSQL UsPP;
    TDataSource DsPP;

    // The customer sub-tables, of customer :0; the customer register's save
    // applies them and gives the keys still 0.
    TQuery QueryCliPP;
    TUpdateSQL UsCliPP;
    TDataSource DsCliPP;

    TQuery QueryCliBan;
    TUpdateSQL UsCliBan;
    TDataSource DsCliBan;

    TQuery QueryCliPCred;
    TUpdateSQL UsCliPCred;
    TDataSource DsCliPCred;

    TQuery QueryCliR;
    TUpdateSQL UsCliR;
    TDataSource DsCliR;

    TQuery QueryCliSoc;
    TUpdateSQL UsCliSoc;
    TDataSource DsCliSoc;

    TQuery QueryCliTC;
    TUpdateSQL UsCliTC;
    TDataSource DsCliTC;

    TQuery QueryCliRCA;
    TUpdateSQL UsCliRCA;
    TDataSource DsCliRCA;

    // Role rows keyed by the partner code of the shared partner dataset.
    TQuery QueryMot;
    TUpdateSQL USMot;
    TDataSource DsMot;

    TQuery QueryProm;
    TUpdateSQL USProm;
    TDataSource DsProm;

    TQuery QuerySupervisor;
    TUpdateSQL USSup;
    TDataSource DSSup;

    // Campaigns and service channels; their forms belong to the commission
    // registers and announce themselves here like the others.
    TQuery QueryCamp;
    TUpdateSQL USCamp;
    TDataSource DsCamp;

    TQuery QCanal_Atendimento;
    TUpdateSQL USCanal_Atendimento;
    TDataSource DSCanal_Atendimento;

    TQuery QueryArea_Venda;
    TUpdateSQL UsArea_Venda;
    TDataSource DsArea_Venda;

    TQuery QueryCliente_Grupo;
    TUpdateSQL UsCliente_Grupo;
    TDataSource DsCliente_Grupo;

    // Commission categories: of representatives (also drivers, promoters and
    // supervisors) and of products; the rates of representative category
    // :0 per product category in company :1, as order entry reads them.
    TQuery QueryCR;
    TUpdateSQL UsCR;
    TDataSource DsCR;

    TQuery QueryCE;
    TUpdateSQL UsCE;
    TDataSource DsCE;

    TQuery QueryCRCE;
    TUpdateSQL UsCRCE;
    TDataSource DsCRCE;

    // Percentages of representative category :0 in company :1.
    TQuery QueryCRTC;
    TUpdateSQL USCRTC;
    TDataSource DsCRTC;

    TQuery QueryTME;
    TUpdateSQL UsTME;
    TDataSource DsTME;

    // Goal types of sales area :0, with the type's description.
    TQuery QueryTMAV;
    TUpdateSQL UsTMAV;
    TDataSource DsTMAV;

    // The loading shown to the forms that act on an assembled loading:
    // loading :0 of company :1 with its invoice totals, a viewer only (every
    // write to the loading is the acting form's own statement).
    TQuery QueryCar;
    TDataSource DsCar;

    // The bank code when its edit began: an edit that keeps it needs no
    // duplicate check.
    int CodigoAntesDeEditar = 0;

    // What the forms of later subsystems lend these handlers, set when the
    // program starts; unset, the steps that need them are skipped (the
    // forms are not open then either).
    // The loading-by-invoices form is open.
    std::function<bool()> FormCarNfAberto;
    // That form's TFormCarNf.AbreNotas.
    std::function<void()> AbreNotas;
    // The current invoice of the invoice dataset (nfempparcod, nfparcod).
    std::function<TDataSet *()> QueryNF;
    // The loading forms bound to DsCar: their action button follows the
    // dataset's state, their code panel its current row.
    std::function<void(TDataSet *)> RegraEstadoCarregamento;
    std::function<void(TDataSet *)> RegraRolagemCarregamento;
    // The customer form shows the current reference row (set while it is
    // open and not reloading its list of references).
    std::function<void(TDataSet *)> MostraReferenciaCliente;

    void QueryCarCalcFields(TDataSet *DataSet);
    void QueryCarAfterInsert(TDataSet *DataSet);
    void QueryCarAfterDelete(TDataSet *DataSet);
    void QueryNFILoteNewRecord(TDataSet *DataSet);

private:
    void QueryBanBeforePost(TDataSet *dataSet);
    void carimbaCampanha(TDataSet *dataSet);
    void QueryRegAfterScroll(TDataSet *dataSet);
    void defineSubtabelas();
    void definePapeis();
    void defineConsultas();
    void defineLocalidade();
};

extern TDMVen *DMVen;

namespace kv {

// A loading viewer over table car, as the shared one: "select carcod, ...
// from car where carcod =:0 and carempparcod = :1", both parameters 0, the
// labels and formats, and the invoice totals computed for every fetched
// row (a loading without invoices: 01/01/1500 00:00 and zeros).
void PreparaVisorCarregamento(TQuery &car);
// The totals of the current row of such a viewer.
void CalculaVisorCarregamento(TDataSet *car);
// What a loading's viewer shows of its invoices (those on it and not
// cancelled): the first assembly's time, their count, value, gross weight
// and volume. Empty values for a loading without invoices.
QVariantList TotaisNotasCarregamento(const QVariant &carregamento, const QVariant &empresa);

} // namespace kv

// The module, or an error saying it is not available (a form opened before
// the program created it).
TDMVen &ModuloVendas();
