/*
 * Maintains sales-order discount records: each grant ties a client, a payment plan and an RCA
 * partner to a discount percentage. The constructor builds one labelled code row per link plus the
 * percentage edit, then wires the toolbar and the CRUD state callbacks. CriarDataSource creates
 * the TDMDescPV data module, binds every data-aware edit to it and attaches lookup providers, so
 * it must run before any record is shown. On each record change the three description boxes are
 * refilled from the database. Before altering or saving, the code edit that has focus is checked
 * against its provider.
 */
#include "sales/orders/TFormDescPV.h"

#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "core/TelaDigitada.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/orders/TDMDescPV.h"
#include "sales/pricing/FiltrosPreco.h"

// Cleared by the destructor only when it still points at the instance being destroyed.
TFormDescPV *FormDescPV = nullptr;

namespace formdescpv {

// The situation column shows the 'D' status as the available label and any other status as used.
// The code is cast to text so the like pattern in :0 can match partial codes. Left joins keep
// grants whose client, RCA or plan is empty.
const char *const sqlPesquisa =
    "select descpvcod, descpvperc, case when descpvsta = 'D' then 'Disponível' else 'Utilizado' end as Situacao, "
    "descpvcliparcod, cli.pardes as Razao, descpvrcaparcod, rca.pardes as Razao_Rca, descpvplpgcod, "
    "plpgdes as Descricao_Plano from descontopv left join par cli on cli.parcod = descpvcliparcod "
    "left join par rca on rca.parcod = descpvrcaparcod left join plpg on plpgcod = descpvplpgcod "
    "where cast(descpvcod as varchar(40)) like :0 order by descpvcod";

// Only active partners of the role are offered and accepted.
TProvedorSQL provedorParceiro(const QString &papel, const QString &chave)
{
    // The first query turns a typed code into its description, and the second serves the search by
    // description. For example, ("cli", "cliparcod") yields "join cli on cliparcod = parcod".
    return kv::ProvedorFixo(QStringLiteral("select pardes from par join %1 on %2 = parcod where parcod=:0 and parsit "
                                           "= 'A' ")
                                .arg(papel, chave),
                            QStringLiteral("select parcod as Codigo, pardes as Descricao from par join %1 on %2 = "
                                           "parcod where parsit = 'A' and pardes like :0 order by pardes")
                                .arg(papel, chave));
}

}  // namespace formdescpv

TFormDescPV::TFormDescPV(QWidget *parent) : TFormCRUD(parent)
{
    SetName(QStringLiteral("FormDescPV"));
    SetCaption(QStringLiteral("Desconto de Pedido de Venda"));
    resize(620, 300);

    PanelTitulo = new TPanel(this, QStringLiteral("DESCONTO DE PEDIDO DE VENDA [v15.03.25.01]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(28);
    PanelDados = new TPanel(this);
    PanelDados->SetName(QStringLiteral("PanelDados"));
    PanelDados->SetAlign(alClient);
    QWidget *p = PanelDados;

    // Pointers to members let one loop fill the three code, button and description fields of each
    // row.
    struct Linha {
        const char *rotulo, *nomeCodigo, *campo, *nomeBotao, *nomeDescricao;
        TDBEdit *TFormDescPV::*codigo;
        TBitBtn *TFormDescPV::*botao;
        TEdit *TFormDescPV::*descricao;
    } linhas[] = {
        {"Cliente", "DBEditCli", "descpvcliparcod", "bbCli", "EditCliDes", &TFormDescPV::DBEditCli,
         &TFormDescPV::bbCli, &TFormDescPV::EditCliDes},
        {"Plano", "DBEditPlpg", "descpvplpgcod", "bbPlpg", "EditPlpgDes", &TFormDescPV::DBEditPlpg,
         &TFormDescPV::bbPlpg, &TFormDescPV::EditPlpgDes},
        {"RCA", "DBEditRca", "descpvrcaparcod", "bbRca", "EditRcaDes", &TFormDescPV::DBEditRca, &TFormDescPV::bbRca,
         &TFormDescPV::EditRcaDes},
    };
    // Each row takes 44 pixels, with the controls 18 below the label, so the percentage label
    // lands at 8 + 3 × 44 = 140.
    int y = 8;
    for (const Linha &l : linhas) {
        kv::RotuloEm(p, QString::fromUtf8(l.rotulo), 8, y);
        // The edits get no data source here; CriarDataSource binds every TDBEdit inside PanelDados
        // once the data module exists.
        this->*l.codigo = kv::EditDoCampo(p, nullptr, l.nomeCodigo, l.campo, 8, y + 18, 70);
        this->*l.botao = kv::BotaoBusca(p, l.nomeBotao, 82, y + 18);
        this->*l.descricao = kv::CaixaDescricao(p, l.nomeDescricao, 110, y + 18, 400);
        y += 44;
    }
    kv::RotuloEm(p, QStringLiteral("% Desconto"), 8, y);
    DBEditPerc = kv::EditDoCampo(p, nullptr, "DBEditPerc", "descpvperc", 8, y + 18, 90);

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { MudouRegistro(d); };
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { MudouEstado(e); };
}

TFormDescPV::~TFormDescPV()
{
    if (FormDescPV == this)
        FormDescPV = nullptr;
}

// The data module is owned by the form and has to exist before the edits can be bound to its
// DsDescPV.
TDataSource *TFormDescPV::CriarDataSource()
{
    m_dm = new TDMDescPV(this);
    for (TDBEdit *edit : PanelDados->findChildren<TDBEdit *>())
        edit->SetDataSource(&m_dm->DsDescPV);
    const TProvedorSQL cliente = formdescpv::provedorParceiro(QStringLiteral("cli"), QStringLiteral("cliparcod"));
    const TProvedorSQL rca = formdescpv::provedorParceiro(QStringLiteral("rca"), QStringLiteral("rcaparcod"));
    const TProvedorSQL plano = TCriadorSQL(QStringLiteral("plpg"), QStringLiteral("plpgcod"),
                                           QStringLiteral("plpgdes as descricao "))
                                   .Provedor();
    new TCriadorLookup(DBEditCli, {EditCliDes}, bbCli, cliente);
    new TCriadorLookup(DBEditPlpg, {EditPlpgDes}, bbPlpg, plano);
    new TCriadorLookup(DBEditRca, {EditRcaDes}, bbRca, rca);
    // The same providers used for searching are kept for ConfereCodigoFocado, so validation and
    // search agree.
    m_codigos = {qMakePair(static_cast<QWidget *>(DBEditCli), cliente),
                 qMakePair(static_cast<QWidget *>(DBEditPlpg), plano),
                 qMakePair(static_cast<QWidget *>(DBEditRca), rca)};
    (new TCompCtrl(DBEditPerc))->AceitarDigitos();
    return &m_dm->DsDescPV;
}

void TFormDescPV::MudouRegistro(TDataSet *DataSet)
{
    // The three subselects come back in client, plan, RCA order, matching the order of the
    // description boxes, keyed by the current descpvcod.
    PreencheControles(QStringLiteral("select (select pardes from par where parcod = descpvcliparcod), "
                                     "(select plpgdes from plpg where plpgcod = descpvplpgcod), "
                                     "(select pardes from par where parcod = descpvrcaparcod) "
                                     "from descontopv where descpvcod = :0"),
                      DataSet->FieldByName(QStringLiteral("descpvcod"))->AsInteger(),
                      {EditCliDes, EditPlpgDes, EditRcaDes});
}

void TFormDescPV::MudouEstado(TEstadoTela estado)
{
    // Any state other than tetConsulta enables the search buttons.
    const bool editando = estado != tetConsulta;
    for (TBitBtn *b : {bbCli, bbPlpg, bbRca})
        b->SetEnabled(editando);
    if (estado == tetInsercao)
        DBEditRca->SetFocus();
}

void TFormDescPV::ConfereCodigoFocado()
{
    // Only the code edit that has focus is checked; the other codes are not rechecked here.
    for (const auto &[codigo, provedor] : std::as_const(m_codigos))
        if (codigo->hasFocus())
            ConfereCodigo(codigo, provedor);
}

void TFormDescPV::tbNovoClick(TObject *)
{
    // When the query is closed it is first opened empty, so Novo has a dataset to insert into.
    if (!m_dm->QDescPV.Active())
        Controle()->AbrirVazio();
    Controle()->Novo();
}

void TFormDescPV::tbAlterarClick(TObject *)
{
    try {
        ConfereCodigoFocado();
        Controle()->Alterar();
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormDescPV::tbGravarClick(TObject *)
{
    try {
        // A save that does not go through gives the grant back as typed.
        kv::TelaDigitada digitada(this, {&m_dm->QDescPV});
        ConfereCodigoFocado();
        m_dm->Gravar();
        digitada.Gravada();
    } catch (const EAbort &) {
        throw;
    } catch (const TExcecaoDataSet &e) {
        TratarExcecaoDataSet(e, nullptr);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormDescPV::tbExcluirClick(TObject *)
{
    // The confirmation names the record by the client code of the current grant.
    ExcluirComConfirmacao(&m_dm->DsDescPV, m_dm->QDescPV.FieldByName(QStringLiteral("descpvcliparcod"))->AsString(),
                          QStringLiteral("o Desconto do Pedido"));
}

void TFormDescPV::tbBuscarClick(TObject *)
{
    // The search text fills :0 of sqlPesquisa, which matches it against the code as text.
    Pesquisa(QString::fromLatin1(formdescpv::sqlPesquisa), &m_dm->DsDescPV, DBEditRca, true);
}
