#pragma once
// What both invoicing screens hold beside their own controls: the issue and
// departure dates, the carrier, vehicle, driver and bank-slip collection
// type with their lookups, and the hidden freight type. The program's own
// invoicing run reads them while a screen is open (kv::TelaFaturamento), and
// the server invoices every order of a screen's run with them.

#include "invoicing/run/ContextoFaturamento.h"
#include "invoicing/run/FaturamentoServidor.h"

class QWidget;
class TBitBtn;
class TCriadorLookup;
class TDateTimePicker;
class TEdit;
class TRadioGroup;

class CamposFaturamento : public kv::TelaFaturamento
{
public:
    TDateTimePicker *DEmi = nullptr;
    TDateTimePicker *DSaida = nullptr;
    TDateTimePicker *HSaida = nullptr;
    TEdit *EditT = nullptr, *EditTDes = nullptr;
    TBitBtn *bbT = nullptr;
    TEdit *EditV = nullptr, *EditVDes = nullptr;
    TBitBtn *bbV = nullptr;
    TEdit *EditM = nullptr, *EditMDes = nullptr;
    TBitBtn *bbM = nullptr;
    TEdit *EditBol = nullptr, *EditBolDes = nullptr;
    TBitBtn *bbBol = nullptr;
    TRadioGroup *RGTipoDeFrete = nullptr;
    TCriadorLookup *LookupV = nullptr;
    TCriadorLookup *LookupM = nullptr;

    QDate DataEmissao() const override;
    QDate DataSaida() const override;
    QTime HoraSaida() const override;
    int TipoFrete() const override;
    int CobrancaBoleto() const override;
    int Motorista() const override;

    // The bank-slip type, the departure and the transport codes of a run.
    kv::DadosFaturamento Dados() const;

protected:
    // The three pickers, each under its label, from x on the row y.
    void criaDatas(QWidget *pai, int x, int y, int passo);
    // A labelled code field with its button and description at y.
    static void criaCodigo(QWidget *pai, const char *nome, const QString &rotulo, int y, int larguraDescricao,
                           TEdit *&codigo, TBitBtn *&botao, TEdit *&descricao);
    // The four code fields at their rows, each named Edit<X>, bb<X> and
    // Edit<X>Des.
    void criaCodigos(QWidget *pai, int yT, int yV, int yM, int yBol, int larguraDescricao);
    // The lookups of the four codes; with `somenteAtivos` only active
    // carriers and vehicles are offered. The vehicle's button must have its
    // own handler already (it asks LookupV itself).
    void criaLookups(bool somenteAtivos);
    // The hidden freight type, at the company's default; the dates at the
    // server's time.
    void criaTipoFrete(QWidget *pai, int x, int y);
    void iniciaDatas();
    // The driver of the vehicle typed; 0 when none.
    int motoristaDoVeiculo() const;
};
