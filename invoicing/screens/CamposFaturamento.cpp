/*
 * Builds the fields that both invoicing screens share and reads them back for the run. The
 * creators (criaDatas, criaCodigos, criaTipoFrete) place the controls on a parent widget at the
 * rows the screen gives. criaLookups must come after criaCodigos, because it attaches SQL lookups
 * to the edits, buttons and descriptions that criaCodigos stored in the members. The accessors and
 * Dados dereference those members, so they work only once the controls exist; iniciaDatas then
 * sets the pickers from the server clock.
 */
#include "invoicing/screens/CamposFaturamento.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/FiltrosPreco.h"

QDate CamposFaturamento::DataEmissao() const
{
    // Dereferences DEmi, so criaDatas must have run before any read.
    return DEmi->Date();
}

QDate CamposFaturamento::DataSaida() const
{
    return DSaida->Date();
}

QTime CamposFaturamento::HoraSaida() const
{
    return HSaida->Time();
}

int CamposFaturamento::TipoFrete() const
{
    // The index follows the order given to SetItems in criaTipoFrete: 0 is CIF and 1 is FOB.
    return RGTipoDeFrete->ItemIndex();
}

int CamposFaturamento::CobrancaBoleto() const
{
    return kv::CodigoDigitado(EditBol->Text());
}

int CamposFaturamento::Motorista() const
{
    return kv::CodigoDigitado(EditM->Text());
}

kv::DadosFaturamento CamposFaturamento::Dados() const
{
    kv::DadosFaturamento dados;
    dados.boleto = CobrancaBoleto();
    // Emission date and freight type are not part of this bundle; the run reads them through the
    // overrides above.
    dados.saida = kv::SaidaFaturamento(DSaida->Date(), HSaida->Time());
    dados.transportadora = kv::CodigoDigitado(EditT->Text());
    dados.veiculo = kv::CodigoDigitado(EditV->Text());
    dados.motorista = Motorista();
    return dados;
}

void CamposFaturamento::criaDatas(QWidget *pai, int x, int y, int passo)
{
    // Every picker shares row y: the label sits at y and the picker 18 below it, each 110 wide.
    // For example, x=8 and passo=120 put the three pickers at 8, 128 and 248.
    const auto data = [pai, y](const char *nome, const QString &rotulo, int esquerda, TDateTimeKind tipo,
                               const char *formato) {
        kv::RotuloEm(pai, rotulo, esquerda, y, 110);
        auto *d = new TDateTimePicker(pai, tipo);
        d->SetName(QString::fromLatin1(nome));
        d->setDisplayFormat(QString::fromLatin1(formato));
        d->SetBounds(esquerda, y + 18, 110, 22);
        return d;
    };
    DEmi = data("DEmi", QStringLiteral("Data de Emissão"), x, dtkDate, "dd/MM/yyyy");
    DSaida = data("DSaida", QStringLiteral("Data de Saída"), x + passo, dtkDate, "dd/MM/yyyy");
    HSaida = data("HSaida", QStringLiteral("Hora de Saída"), x + 2 * passo, dtkTime, "HH:mm");
}

void CamposFaturamento::criaCodigo(QWidget *pai, const char *nome, const QString &rotulo, int y,
                                   int larguraDescricao, TEdit *&codigo, TBitBtn *&botao, TEdit *&descricao)
{
    const QString n = QString::fromLatin1(nome);
    // The label starts 3 lower to line up with the 22-high edits. The code edit is at 112, the
    // button at 196 and the description at 224. With nome "T" the controls are named EditT, bbT
    // and EditTDes.
    kv::RotuloEm(pai, rotulo, 8, y + 3, 100);
    codigo = new TEdit(pai);
    codigo->SetName(QStringLiteral("Edit") + n);
    codigo->SetBounds(112, y, 80, 22);
    botao = new TBitBtn(pai);
    botao->SetName(QStringLiteral("bb") + n);
    botao->SetBounds(196, y, 24, 22);
    descricao = new TEdit(pai);
    descricao->SetName(QStringLiteral("Edit") + n + QStringLiteral("Des"));
    // The description is filled by the lookup, so it is read-only and skipped by tab.
    descricao->SetReadOnly(true);
    descricao->SetTabStop(false);
    descricao->SetBounds(224, y, larguraDescricao, 22);
}

void CamposFaturamento::criaCodigos(QWidget *pai, int yT, int yV, int yM, int yBol, int larguraDescricao)
{
    criaCodigo(pai, "T", QStringLiteral("Transportadora"), yT, larguraDescricao, EditT, bbT, EditTDes);
    criaCodigo(pai, "V", QStringLiteral("Veículo"), yV, larguraDescricao, EditV, bbV, EditVDes);
    criaCodigo(pai, "M", QStringLiteral("Motorista"), yM, larguraDescricao, EditM, bbM, EditMDes);
    criaCodigo(pai, "Bol", QStringLiteral("Boleto"), yBol, larguraDescricao, EditBol, bbBol, EditBolDes);
}

void CamposFaturamento::criaLookups(bool somenteAtivos)
{
    // Only the carrier queries are spliced with this text; the vehicle picks a whole query pair
    // instead. The spaces on both sides keep the SQL tokens apart, because "order by" is appended
    // right after it.
    const QString ativo = somenteAtivos ? QStringLiteral(" and parsit = 'A' ") : QStringLiteral(" ");
    new TCriadorLookup(EditT, {EditTDes}, bbT,
                       kv::ProvedorFixo(QStringLiteral("select pardes from forn join par on forparcod = :0 and "
                                                       "fortforcod='TR' and forparcod=parcod")
                                            + ativo,
                                        QStringLiteral("select forparcod as cod,cast(pardes as varchar(254)) as Razao "
                                                       "from forn join par on pardes like :0 and fortforcod='TR' and "
                                                       "forparcod=parcod")
                                            + ativo + QStringLiteral("order by pardes")));
    LookupV = new TCriadorLookup(
        EditV, {EditVDes}, bbV,
        somenteAtivos
            ? kv::ProvedorFixo(QStringLiteral("Select veides from vei where veicod = :0 and veiativo = 'A' "),
                               QStringLiteral("Select veicod,veides,veiplaca,vei_capacidade from vei where veides "
                                              "like :0 and veiativo = 'A' order by veides"))
            : kv::ProvedorFixo(QStringLiteral("Select veides from vei where veicod = :0"),
                               QStringLiteral("Select veicod,veides from vei where veides like :0 order by veides")));
    // Drivers are always limited to active partners ('A'), whatever somenteAtivos says.
    LookupM = new TCriadorLookup(
        EditM, {EditMDes}, bbM,
        kv::ProvedorFixo(QStringLiteral("select pardes from mot join par on motparcod = :0 and motparcod=parcod and "
                                        "parsit = 'A' "),
                         QStringLiteral("select motparcod as cod,cast(pardes as varchar(254)) as Razao from mot join "
                                        "par on pardes like :0 and motparcod=parcod and parsit = 'A' order by pardes")));
    // Bank slips the company has a slip configuration for, usable in sales.
    const QString boleto = QStringLiteral("and tctdoc = 'BO' and case when tctdoc = 'BO' then (select tbebolcod from "
                                          "tbe where tbetccod = tccod and tbeempparcod = ")
                           + QString::number(CodigoEmpresa)
                           + QStringLiteral(" limit 1) > 0 else true end and (tccom = 'S') ");
    // The fragment starts with "and", so it extends the :0 condition. Its trailing space lets
    // "order by" follow. The company code is inlined as a number, not bound as a parameter.
    new TCriadorLookup(EditBol, {EditBolDes}, bbBol,
                       kv::ProvedorFixo(QStringLiteral("Select tcdes from tc where tccod = :0 ") + boleto,
                                        QStringLiteral("Select tccod,tcdes as Boleto from tc where tcdes like :0 ")
                                            + boleto + QStringLiteral("order by tcdes")));
}

void CamposFaturamento::criaTipoFrete(QWidget *pai, int x, int y)
{
    RGTipoDeFrete = new TRadioGroup(pai, QStringLiteral("Tipo de Frete"));
    RGTipoDeFrete->SetName(QStringLiteral("RGTipoDeFrete"));
    RGTipoDeFrete->SetItems({QStringLiteral("CIF"), QStringLiteral("FOB")});
    RGTipoDeFrete->SetBounds(x, y, 160, 40);
    RGTipoDeFrete->SetVisible(false);
    // Because the group is hidden, this company default is what TipoFrete returns. A missing or
    // non-numeric value gives 0, which is CIF.
    RGTipoDeFrete->SetItemIndex(
        RetornaValor(QStringLiteral("select conf_tipo_frete_padrao from conf where confempparcod =:0"), CodigoEmpresa)
            .toInt());
}

void CamposFaturamento::iniciaDatas()
{
    // One server read, so the emission and departure dates and the departure time all come from
    // the same instant.
    const QDateTime agora = DataHoraServidor();
    DEmi->SetDate(agora.date());
    DSaida->SetDate(agora.date());
    HSaida->SetTime(agora.time());
}

int CamposFaturamento::motoristaDoVeiculo() const
{
    // The vehicle is read from the typed text, not from the lookup. The driver edit is not changed
    // here; callers decide whether to fill EditM with the result.
    return RetornaValor(QStringLiteral("select veimotcod from vei where veicod =:0"), kv::CodigoDigitado(EditV->Text()))
        .toInt();
}
