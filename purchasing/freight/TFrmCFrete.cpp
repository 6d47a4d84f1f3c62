/*
 * Maintains one freight bill at a time, either entry or exit depending on SetModo, with its tax,
 * composition, invoices and instalments. QCFrete holds the single bill chosen by id. It keeps its
 * changes cached and writes them through USCFrete, and QNotas and QParcelas hold the bill's
 * invoices and instalments, also cached. AbreConhecimento reopens everything. QCFreteAfterScroll
 * fills the description boxes, reloads the details and records the bill's stored number, series,
 * supplier and company. Gravar posts the bill: QCFreteBeforePost validates it and draws its key,
 * and QCFreteAfterPost passes the whole document, built by dados, to GravaConhecimentoFrete before
 * committing and reopening it. The financial panel and the bill's identity fields can only be
 * changed while editing a bill whose financial record is still open.
 */
#include "purchasing/freight/TFrmCFrete.h"

#include "core/CamposCodigo.h"
#include "core/EstadoBotoes.h"
#include "core/GanchosReceber.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasDominio.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/TelaDigitada.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "purchasing/freight/GravacaoConhecimentoFrete.h"
#include "purchasing/freight/TFormCTEBusca.h"

#include <QVariantList>

#include <memory>

// The screen's global instance, cleared by the destructor only when it points at the object being
// destroyed.
TFrmCFrete *FrmCFrete = nullptr;

namespace {

// Every column of cfrete: the record query reads them all and the update
// object may write any of them.
const char kColunas[] = "cfrete_id,cfrete_empparcod,cfrete_tipo,cfrete_conhecimento,cfrete_serie,cfrete_subserie,"
                         "cfrete_modelo,cfrete_chave,cfrete_demi,cfrete_dlan,cfrete_situacao,cfrete_opnfcod,"
                         "cfrete_frete,cfrete_fornecedor_cod,cfrete_remetente_cod,cfrete_destinatario_cod,"
                         "cfrete_consignatario_des,cfrete_consignatario_cnpjcpf,cfrete_consignatario_inscr,"
                         "cfrete_consignatario_end,cfrete_consignatario_cid,cfrete_consignatario_cep,"
                         "cfrete_consignatario_uf,cfrete_redespacho,cfrete_redespacho_end,cfrete_redespacho_cid,"
                         "cfrete_redespacho_cep,cfrete_redespacho_uf,cfrete_veimarca,cfrete_veiplaca,cfrete_veilocal,"
                         "cfrete_veiuf,cfrete_peso,cfrete_pesoaferido,cfrete_cubagem,cfrete_valornotas,cfrete_volumes,"
                         "cfrete_especie,cfrete_idetiqueta,cfrete_previagem,cfrete_usuario,cfrete_frota,cfrete_rota,"
                         "cfrete_obs,cfrete_formulario,cfrete_dt_agendamento,cfrete_comp_peso,cfrete_comp_tas,"
                         "cfrete_comp_gris,cfrete_comp_fvalor,cfrete_comp_cat,cfrete_comp_desp,cfrete_comp_itr,"
                         "cfrete_comp_pedagio,cfrete_comp_suframa,cfrete_comp_subtotal,cfrete_comp_totalserv,"
                         "cfrete_cfop,cfrete_cst,cfrete_comp_bcicms,cfrete_comp_aliqicms,cfrete_comp_vicms,"
                         "cfrete_comp_isento,cfrete_comp_outros,cfrete_cstpiscofinscod,cfrete_vl_bc_pis,"
                         "cfrete_aliq_pis,cfrete_vl_pis,cfrete_vl_bc_cofins,cfrete_aliq_cofins,cfrete_vl_cofins";

// The "Composição" tab: consignee, redispatch, vehicle, cargo and the
// freight's components, each typed freely.
const struct {
    // Each entry's y is the label's position; montaComposicao places the edit 18 pixels lower.
    const char *campo, *rotulo;
    int x, y, largura;
} kComposicao[] = {
    {"cfrete_consignatario_des", "Consignatário", 8, 8, 300},
    {"cfrete_consignatario_cnpjcpf", "CNPJ/CPF", 316, 8, 140},
    {"cfrete_consignatario_inscr", "Inscrição", 464, 8, 130},
    {"cfrete_consignatario_end", "Endereço", 8, 48, 300},
    {"cfrete_consignatario_cid", "Cidade", 316, 48, 180},
    {"cfrete_consignatario_cep", "CEP", 504, 48, 80},
    {"cfrete_consignatario_uf", "UF", 592, 48, 30},
    {"cfrete_redespacho", "Redespacho", 8, 88, 300},
    {"cfrete_redespacho_end", "Endereço", 316, 88, 200},
    {"cfrete_redespacho_cid", "Cidade", 8, 128, 180},
    {"cfrete_redespacho_cep", "CEP", 196, 128, 80},
    {"cfrete_redespacho_uf", "UF", 284, 128, 30},
    {"cfrete_veimarca", "Marca", 8, 168, 120},
    {"cfrete_veiplaca", "Placa", 136, 168, 80},
    {"cfrete_veilocal", "Local", 224, 168, 180},
    {"cfrete_veiuf", "UF", 412, 168, 30},
    {"cfrete_peso", "Peso", 8, 208, 80},
    {"cfrete_pesoaferido", "Peso aferido", 96, 208, 80},
    {"cfrete_cubagem", "Cubagem", 184, 208, 120},
    {"cfrete_valornotas", "Valor Total NFs", 312, 208, 100},
    {"cfrete_volumes", "Volumes", 420, 208, 70},
    {"cfrete_especie", "Espécie", 498, 208, 80},
    {"cfrete_idetiqueta", "Id. Etiqueta", 8, 248, 120},
    {"cfrete_previagem", "Pré-viagem", 136, 248, 120},
    {"cfrete_usuario", "Usuário", 264, 248, 120},
    {"cfrete_frota", "Frota", 392, 248, 100},
    {"cfrete_rota", "Rota", 500, 248, 100},
    {"cfrete_obs", "Observação", 8, 288, 400},
    {"cfrete_formulario", "Formulário", 416, 288, 100},
    {"cfrete_dt_agendamento", "Agendamento", 524, 288, 90},
    {"cfrete_comp_peso", "F/Peso/%/M3", 8, 328, 70},
    {"cfrete_comp_tas", "TAS", 86, 328, 60},
    {"cfrete_comp_gris", "GRIS", 154, 328, 60},
    {"cfrete_comp_fvalor", "F. Valor", 222, 328, 60},
    {"cfrete_comp_cat", "CAT", 290, 328, 60},
    {"cfrete_comp_desp", "DESP", 358, 328, 60},
    {"cfrete_comp_itr", "ITR", 426, 328, 60},
    {"cfrete_comp_pedagio", "Pedágio", 494, 328, 60},
    {"cfrete_comp_suframa", "SUFRAMA", 562, 328, 60},
    {"cfrete_comp_subtotal", "Sub-Total", 630, 328, 70},
};

// Only the first two characters reach cfrete_modelo: "57 - CT-e" is stored as "57". The models
// "57" and "67" count as electronic and need a checked access key.
const char *const kModelos[] = {"57 - CT-e", "08 - CT", "07 - CT", "67 - CT-e"};

// A field's text, trimmed, so the comparisons below ignore padding.
QString texto(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

int inteiro(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsInteger();
}

// A party's by-code statement: name, CNPJ/CPF, registration, address,
// city, CEP and UF. The carrier must be a supplier; a customer's city is
// its delivery city.
QString sqlParte(bool fornecedor, bool porCodigo)
{
    // The seven columns are in the order of the seven boxes that parte builds, and mostraParte
    // fills them by position. The address joins street and district with a space. With no street
    // and district "Centro" it yields " Centro", which mostraParte trims to "Centro".
    const QString colunas =
        QStringLiteral("pardes, parcnpjcpf, parierg, coalesce(parrua, '') || ' ' || coalesce(parbai, '') as "
                       "endereco, mundes, parcep, munufsigla");
    // The customer branch left-joins cli, so a party that is not a customer is still found. Its
    // city comes from cli.climuncodent when set, else from the party's own city.
    const QString origem = fornecedor ? QStringLiteral(" from par join forn on forparcod = parcod left join mun on "
                                                       "muncod = parmuncod")
                                      : QStringLiteral(" from par left join cli on cliparcod = parcod left join mun "
                                                       "on muncod = coalesce(cli.climuncodent, parmuncod)");
    // By code the statement takes the code as :0. The list form adds parcod as the first column,
    // filters on the name pattern and orders by name.
    return porCodigo ? QStringLiteral("select ") + colunas + origem + QStringLiteral(" where parcod = :0")
                     : QStringLiteral("select parcod, ") + colunas + origem +
                           QStringLiteral(" where pardes like :0 order by pardes");
}

} // namespace

TFrmCFrete::TFrmCFrete(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FrmCFrete"));
    SetKeyPreview(true);

    QCFrete.SetName(QStringLiteral("QCFrete"));
    QCFrete.SetDatabase(vuzov);
    // Opened with id 0 until a bill is chosen. Cached updates keep every change in memory until
    // QCFreteAfterPost applies them through USCFrete.
    QCFrete.SQL.SetText(QStringLiteral("select * from cfrete where cfrete_id =:0"));
    QCFrete.Params[0].SetAsInteger(0);
    QCFrete.SetCachedUpdates(true);
    QCFrete.SetUpdateObject(&USCFrete);
    kv::DefineAtualizacao(USCFrete, QStringLiteral("cfrete"), QString::fromLatin1(kColunas).split(QLatin1Char(',')),
                          {QStringLiteral("cfrete_id")});
    kv::CampoCadastro(QCFrete, QStringLiteral("cfrete_opnfcod"), ftInteger, 0, QStringLiteral("Operação"), true);
    // The code fields' labels name them when "&Gravar" finds their code unknown.
    kv::CampoCadastro(QCFrete, QStringLiteral("cfrete_fornecedor_cod"), ftInteger, 0, QStringLiteral("Fornecedor"),
                      false);
    kv::CampoCadastro(QCFrete, QStringLiteral("cfrete_remetente_cod"), ftInteger, 0, QStringLiteral("Remetente"),
                      false);
    kv::CampoCadastro(QCFrete, QStringLiteral("cfrete_destinatario_cod"), ftInteger, 0, QStringLiteral("Destinatário"),
                      false);
    kv::CampoCadastro(QCFrete, QStringLiteral("cfrete_cfop"), ftString, 10, QStringLiteral("CFOP"), false);
    kv::CampoCadastro(QCFrete, QStringLiteral("cfrete_cst"), ftString, 3, QStringLiteral("CST"), false);
    kv::CampoCadastro(QCFrete, QStringLiteral("cfrete_cstpiscofinscod"), ftString, 2, QStringLiteral("CST PIS/COFINS"),
                      false);
    DsCFrete.SetDataSet(&QCFrete);
    DsCFrete.AutoEdit = false;

    QNotas.SetName(QStringLiteral("QNotas"));
    QNotas.SetDatabase(vuzov);
    // The extra conditions mean id 0, the parameter of a new bill, never lists invoices. Cached
    // updates let invoices be added and removed on screen until the bill is saved.
    QNotas.SQL.SetText(QStringLiteral("select nfcod,nfnum,nfserie,nfparcod,pardes,nfempparcod from nf join par on "
                                      "parcod = nfparcod where nfconhecfretecod = :0 and (not nfconhecfretecod is "
                                      "null) and (nfconhecfretecod > 0)"));
    QNotas.Params[0].SetAsInteger(0);
    QNotas.SetCachedUpdates(true);
    DsNotas.SetDataSet(&QNotas);

    QParcelas.SetName(QStringLiteral("QParcelas"));
    QParcelas.SetDatabase(vuzov);
    // Instalments are cached in the same way; dados reports whether any of them changed.
    QParcelas.SQL.SetText(QStringLiteral("select  cfpg_cfrete_id,cfpgcod,cfpgv,cfpgdvenc,cfpgtccod,tcdes from cfpg "
                                         "join tc on tccod = cfpgtccod where cfpg_cfrete_id =:0 "));
    QParcelas.Params[0].SetAsInteger(0);
    QParcelas.SetCachedUpdates(true);
    DsParcelas.SetDataSet(&QParcelas);

    PanelTitulo = kv::PainelTituloEm(this, QString());
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"},
                                {&tbAlterar, "tbAlterar"},
                                {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"},
                                {nullptr, ""},
                                {&tbBuscar, "tbBuscar"},
                                {&tbListagem, "tbListagem"},
                                {nullptr, ""},
                                {&tbAjuda, "tbAjuda"},
                                {&tbSair, "tbSair"}},
                               53, 36);
    ToolBar1->move(0, 30);
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(4, 72, 760, 470);
    TabCadastro = new TTabSheet(PageControl1, QStringLiteral("Cadastro"));
    TabTributacao = new TTabSheet(PageControl1, QStringLiteral("Tributação"));
    TabComposicao = new TTabSheet(PageControl1, QStringLiteral("Composição"));
    TabNotas = new TTabSheet(PageControl1, QStringLiteral("Notas Fiscais"));
    TabFinanceiro = new TTabSheet(PageControl1, QStringLiteral("Financeiro"));
    // The builders run in tab order, so page indexes 0 to 4 are Cadastro, Tributação, Composição,
    // Notas Fiscais and Financeiro. recusa relies on those indexes.
    montaCadastro();
    montaTributacao();
    montaComposicao();
    montaNotas();
    montaFinanceiro();
    resize(770, 570);
    // The screen starts in entry mode until the caller sets another.
    SetModo(0);

    // The PIS value follows its rate and base from any other field entered;
    // the ICMS and COFINS values are computed on entering them.
    for (TDBEdit *e : findChildren<TDBEdit *>())
        if (e != DBEditOperacao && e != DBEditCFOP && e != DBEditCST && e != DBEditCSTPisCofins &&
            e != Fornecedor.codigo && e != Remetente.codigo && e != Destinatario.codigo)
            e->OnEnter = [this](TObject *s) { calculaImpostos(s); };

    QCFrete.OnNewRecord = [this](TDataSet *ds) { QCFreteNewRecord(ds); };
    QCFrete.BeforePost = [this](TDataSet *ds) { QCFreteBeforePost(ds); };
    QCFrete.AfterPost = [this](TDataSet *ds) { QCFreteAfterPost(ds); };
    QCFrete.AfterScroll = [this](TDataSet *ds) { QCFreteAfterScroll(ds); };
    // Every change of the bill's state, such as browse to edit or insert to browse, resets the
    // toolbar, the edit-only controls and the financial panel together.
    DsCFrete.OnStateChange = [this](TDataSource *s) {
        HabilitaBotoes(s, this, PodeIncluir, PodeExcluir, PodeAlterar);
        habilitaEdicao();
        AplicaOperacao();
    };
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) {
        FechaForm(this, &QCFrete);
        TFormBase::FormClose(s, a);
    };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        // Enter in the due date adds the instalment.
        if (EditVencimento->hasFocus() && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
            kv::ComAviso([this] { IncluiParcela(); });
            // Clearing the key keeps TeclaForm from also acting on that Enter.
            k = 0;
            return;
        }
        TeclaForm(&DsCFrete, k, nullptr, this);
    };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(68); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFrmCFrete::~TFrmCFrete()
{
    if (FrmCFrete == this)
        FrmCFrete = nullptr;
}

void TFrmCFrete::SetModo(int modo)
{
    // Any value other than 1 selects entry: 2 gives mode 0.
    m_modo = modo == 1 ? 1 : 0;
    PanelTitulo->SetCaption(m_modo == 0 ? QStringLiteral("CONHECIMENTO DE FRETE [v23.09.27.01] - ENTRADA")
                                        : QStringLiteral("CONHECIMENTO DE FRETE [v23.06.30.01] - SAÍDA"));
    SetCaption(m_modo == 0 ? QStringLiteral("CONHECIMENTO DE FRETE - Entrada")
                           : QStringLiteral("CONHECIMENTO DE FRETE - Saída"));
}

QString TFrmCFrete::RetornaSQLLookup(const QString &qual) const
{
    // The nature is 'E' in entry mode and 'S' in exit mode. The "cfop" condition has no leading
    // "and", because the CFOP statements already end with one. "piscofins" also allows the nature
    // 'A'. Any other name, such as "listagem", filters on cfrete_tipo.
    const QString nat = m_modo == 0 ? QStringLiteral("E") : QStringLiteral("S");
    if (qual == QLatin1String("cfop"))
        return QStringLiteral(" cfopnat = '%1' ").arg(nat);
    if (qual == QLatin1String("piscofins"))
        return QStringLiteral(" and cstpiscofins_nat in ('%1','A') ").arg(nat);
    return QStringLiteral(" and cfrete_tipo = '%1' ").arg(nat);
}

// Builds one party group: a code edit bound to campo, a search button and seven read-only boxes,
// named from the prefix. For example, "Remetente" gives DBEditRemetente, bbRemetente and
// EditRemetenteDes. The lookup is registered in m_lookups so Gravar can check a code left in
// focus.
TFrmCFrete::PainelParte TFrmCFrete::parte(QWidget *pai, const char *prefixo, const char *campo, const char *titulo,
                                          int y, bool fornecedor)
{
    auto *grupo = new TGroupBox(pai, QString::fromUtf8(titulo));
    grupo->setGeometry(8, y, 736, 80);
    PainelParte p;
    const QString nome = QString::fromLatin1(prefixo);
    p.codigo =
        kv::EditDoCampo(grupo, &DsCFrete, (QStringLiteral("DBEdit") + nome).toLatin1().constData(), campo, 8, 18, 60);
    p.botao = kv::BotaoBusca(grupo, (QStringLiteral("bb") + nome).toLatin1().constData(), 70, 18);
    const auto caixa = [&](const char *sufixo, int x, int yy, int largura) {
        return kv::CaixaDescricao(grupo, (QStringLiteral("Edit") + nome + QLatin1String(sufixo)).toLatin1().constData(),
                                  x, yy, largura);
    };
    p.nome = caixa("Des", 98, 18, 300);
    p.cnpj = caixa("CNPJ", 404, 18, 140);
    p.inscricao = caixa("IE", 550, 18, 130);
    p.endereco = caixa("End", 8, 48, 330);
    p.cidade = caixa("Cid", 344, 48, 200);
    p.cep = caixa("CEP", 550, 48, 90);
    p.uf = caixa("UF", 646, 48, 34);
    // The by-code and list statements come from sqlParte, so the carrier must be a supplier while
    // sender and recipient may be any party.
    const TProvedorSQL provedor = ProvedorSQL(sqlParte(fornecedor, true), sqlParte(fornecedor, false));
    new TCriadorLookup(p.codigo, {p.nome, p.cnpj, p.inscricao, p.endereco, p.cidade, p.cep, p.uf}, p.botao, provedor);
    m_lookups.push_back({p.codigo, provedor});
    return p;
}

void TFrmCFrete::montaCadastro()
{
    QWidget *t = TabCadastro;
    PanelCodigo = new TPanel(t);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 4, 220, 22);
    DBEditConhecimento = kv::EditComRotulo(t, &DsCFrete, "DBEditConhecimento", "cfrete_conhecimento",
                                           QStringLiteral("Conhecimento"), 8, 46, 90);
    (new TCompCtrl(DBEditConhecimento))->AceitarDigitos();
    DBEditSerie = kv::EditComRotulo(t, &DsCFrete, "DBEditSerie", "cfrete_serie", QStringLiteral("Série"), 104, 46, 50);
    DBEditSubSerie =
        kv::EditComRotulo(t, &DsCFrete, "DBEditSubSerie", "cfrete_subserie", QStringLiteral("Sub. Série"), 160, 46, 60);
    kv::RotuloEm(t, "Modelo", 226, 28);
    QStringList modelos;
    for (const char *m : kModelos)
        modelos << QString::fromLatin1(m);
    cbModelo = kv::ComboLista(t, "cbModelo", modelos, 226, 46, 100);
    cbModelo->SetItemIndex(0);
    DBEditDEmi =
        kv::EditComRotulo(t, &DsCFrete, "DBEditDEmi", "cfrete_demi", QStringLiteral("Data Emissão"), 332, 46, 90);
    DBEditDLan =
        kv::EditComRotulo(t, &DsCFrete, "DBEditDLan", "cfrete_dlan", QStringLiteral("Data Utilização"), 428, 46, 90);
    kv::RotuloEm(t, "Situação", 524, 28);
    // Shown but not bound: this screen never writes the situation.
    cbSituacao = kv::ComboLista(t, "cbSituacao",
                                {QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("X")},
                                524, 46, 60);
    DBEditOperacao =
        kv::EditComRotulo(t, &DsCFrete, "DBEditOperacao", "cfrete_opnfcod", QStringLiteral("Operação"), 8, 88, 60);
    bbOperacao = kv::BotaoBusca(t, "bbOperacao", 70, 88);
    EditOperacaoDes = kv::CaixaDescricao(t, "EditOperacaoDes", 98, 88, 300);
    // Both statements accept only operations of type 'CT', so other operations are unknown here.
    const TProvedorSQL operacao =
        ProvedorSQL(QStringLiteral("select opnfdes from opnf where opnfcod=:0 and opnftopnfcod = 'CT' "),
                    QStringLiteral("select opnfcod as Operacao,opnfdes AS DESCRICAO from opnf where cast(opnfdes as "
                                   "varchar(254)) like :0 and opnftopnfcod = 'CT'  order by opnfdes;"));
    // Set before the binder, which then calls it: a chosen operation steers
    // the financial panel.
    bbOperacao->OnClick = [this](TObject *s) {
        if (m_lookupOperacao->ExecutarLookup(s))
            AplicaOperacao();
    };
    m_lookupOperacao = new TCriadorLookup(DBEditOperacao, {EditOperacaoDes}, bbOperacao, operacao);
    m_lookups.push_back({DBEditOperacao, operacao});
    DBEditChave = kv::EditComRotulo(t, &DsCFrete, "DBEditChave", "cfrete_chave", QStringLiteral("Chave"), 404, 88, 340);
    dbrgFrete = new TDBRadioGroup(t, QStringLiteral("Frete por Conta"));
    dbrgFrete->SetName(QStringLiteral("dbrgFrete"));
    dbrgFrete->SetItems({QStringLiteral("CIF"), QStringLiteral("FOB"), QStringLiteral("Outros")});
    // cfrete_frete stores "0", "1" or "2". QCFreteBeforePost treats "1" as FOB.
    dbrgFrete->SetValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    dbrgFrete->SetColumns(3);
    dbrgFrete->setGeometry(590, 28, 154, 44);
    dbrgFrete->SetDataSource(&DsCFrete);
    dbrgFrete->SetDataField(QStringLiteral("cfrete_frete"));
    // The carrier is the only party bound to supplier statements; it also becomes part of the
    // bill's identity.
    Fornecedor = parte(t, "Fornecedor", "cfrete_fornecedor_cod", "Fornecedor", 118, true);
    Remetente = parte(t, "Remetente", "cfrete_remetente_cod", "Remetente", 202, false);
    Destinatario = parte(t, "Destinatario", "cfrete_destinatario_cod", "Destinatário", 286, false);
}

void TFrmCFrete::montaTributacao()
{
    QWidget *t = TabTributacao;
    DBEditCFOP = kv::EditComRotulo(t, &DsCFrete, "DBEditCFOP", "cfrete_cfop", QStringLiteral("CFOP"), 8, 26, 60);
    bbCFOP = kv::BotaoBusca(t, "bbCFOP", 70, 26);
    EditCFOPDes = kv::CaixaDescricao(t, "EditCFOPDes", 98, 26, 300);
    // The mode decides the nature, so both statements are built when asked.
    const TProvedorSQL cfop = [this](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql =
                QStringLiteral("select cast(cfopdes as varchar(254)) as Descrição from cfop where cfopcod = :0 and ") +
                RetornaSQLLookup(QStringLiteral("cfop"));
        else if (tipo == 2)
            sql = QStringLiteral("select cfopcod, cfopdes, cfopnat, cfoporig from cfop where cast(cfopdes as "
                                 "varchar(254)) like :0 and ") +
                  RetornaSQLLookup(QStringLiteral("cfop")) + QStringLiteral(" order by cfopcod");
    };
    new TCriadorLookup(DBEditCFOP, {EditCFOPDes}, bbCFOP, cfop);
    m_lookups.push_back({DBEditCFOP, cfop});
    DBEditTotal = kv::EditComRotulo(t, &DsCFrete, "DBEditTotal", "cfrete_comp_totalserv", QStringLiteral("Valor Total"),
                                    420, 26, 100);

    auto *icms = new TGroupBox(t, QStringLiteral("ICMS"));
    icms->setGeometry(8, 60, 736, 110);
    DBEditBCICMS = kv::EditComRotulo(icms, &DsCFrete, "DBEditBCICMS", "cfrete_comp_bcicms",
                                     QStringLiteral("Base Cálc."), 8, 36, 90);
    DBEditAliqICMS = kv::EditComRotulo(icms, &DsCFrete, "DBEditAliqICMS", "cfrete_comp_aliqicms",
                                       QStringLiteral("Alíq"), 104, 36, 60);
    DBEditVICMS =
        kv::EditComRotulo(icms, &DsCFrete, "DBEditVICMS", "cfrete_comp_vicms", QStringLiteral("Valor"), 170, 36, 90);
    DBEditCST = kv::EditComRotulo(icms, &DsCFrete, "DBEditCST", "cfrete_cst", QStringLiteral("CST"), 266, 36, 50);
    bbCST = kv::BotaoBusca(icms, "bbCST", 318, 36);
    EditCSTDes = kv::CaixaDescricao(icms, "EditCSTDes", 346, 36, 250);
    // The CST list filters on the origin column, not the description; the edit accepts only
    // digits.
    const TProvedorSQL cst =
        ProvedorSQL(QStringLiteral("select csttributacao from cst where cstcod=:0"),
                    QStringLiteral("select cstcod as CST,csttributacao AS DESCRICAO,cstorigem AS ORIGEM from cst where "
                                   "cast(cstorigem as varchar(254)) like :0 order by csttributacao;"));
    (new TCriadorLookup(DBEditCST, {EditCSTDes}, bbCST, cst))->SoDigitos = true;
    m_lookups.push_back({DBEditCST, cst});
    DBEditIsento =
        kv::EditComRotulo(icms, &DsCFrete, "DBEditIsento", "cfrete_comp_isento", QStringLiteral("Isento"), 8, 78, 90);
    DBEditOutros =
        kv::EditComRotulo(icms, &DsCFrete, "DBEditOutros", "cfrete_comp_outros", QStringLiteral("Outros"), 104, 78, 90);

    auto *pis = new TGroupBox(t, QStringLiteral("PIS/COFINS"));
    pis->setGeometry(8, 176, 736, 110);
    DBEditBCPis =
        kv::EditComRotulo(pis, &DsCFrete, "DBEditBCPis", "cfrete_vl_bc_pis", QStringLiteral("BC Pis"), 8, 36, 90);
    DBEditAliqPis =
        kv::EditComRotulo(pis, &DsCFrete, "DBEditAliqPis", "cfrete_aliq_pis", QStringLiteral("Alíq Pis"), 104, 36, 60);
    DBEditVPis =
        kv::EditComRotulo(pis, &DsCFrete, "DBEditVPis", "cfrete_vl_pis", QStringLiteral("Valor Pis"), 170, 36, 90);
    DBEditCSTPisCofins = kv::EditComRotulo(pis, &DsCFrete, "DBEditCSTPisCofins", "cfrete_cstpiscofinscod",
                                           QStringLiteral("CST"), 266, 36, 50);
    bbCSTPisCofins = kv::BotaoBusca(pis, "bbCSTPisCofins", 318, 36);
    EditCSTPisCofinsDes = kv::CaixaDescricao(pis, "EditCSTPisCofinsDes", 346, 36, 250);
    const TProvedorSQL cstPis = [this](QObject *, quint8 tipo, QString &sql) {
        // The company code is spliced into the statement on each call, so the list follows the
        // current CodigoEmpresa and the company's tax regime.
        const QString origem = QStringLiteral(" from cstpiscofins join emp on empregtribcod = cstpiscofins_regtribcod "
                                              "and empparcod = %1 ")
                                   .arg(CodigoEmpresa);
        if (tipo == 1)
            sql = QStringLiteral("select cstpiscofins_descricao") + origem +
                  QStringLiteral("where cstpiscofins_cod = :0 ") + RetornaSQLLookup(QStringLiteral("piscofins"));
        else if (tipo == 2)
            sql = QStringLiteral("select cstpiscofins_cod, cstpiscofins_descricao") + origem +
                  QStringLiteral("where cstpiscofins_descricao like :0 ") +
                  RetornaSQLLookup(QStringLiteral("piscofins")) + QStringLiteral(" order by cstpiscofins_descricao");
    };
    // A CST chosen through the button also loads its PIS rate and whether the rate may be edited.
    bbCSTPisCofins->OnClick = [this](TObject *s) {
        if (m_lookupCSTPis->ExecutarLookup(s))
            CarregaAliquotaCST();
    };
    m_lookupCSTPis = new TCriadorLookup(DBEditCSTPisCofins, {EditCSTPisCofinsDes}, bbCSTPisCofins, cstPis);
    m_lookups.push_back({DBEditCSTPisCofins, cstPis});
    DBEditBCCofins = kv::EditComRotulo(pis, &DsCFrete, "DBEditBCCofins", "cfrete_vl_bc_cofins",
                                       QStringLiteral("BC Cofins"), 8, 78, 90);
    DBEditAliqCofins = kv::EditComRotulo(pis, &DsCFrete, "DBEditAliqCofins", "cfrete_aliq_cofins",
                                         QStringLiteral("Alíq Cofins"), 104, 78, 60);
    DBEditVCofins = kv::EditComRotulo(pis, &DsCFrete, "DBEditVCofins", "cfrete_vl_cofins",
                                      QStringLiteral("Valor Cofins"), 170, 78, 90);
}

void TFrmCFrete::montaComposicao()
{
    // One bound edit per kComposicao entry, named "DBEdit_" plus the column, 18 pixels below the
    // entry's label position.
    for (const auto &c : kComposicao)
        kv::EditComRotulo(TabComposicao, &DsCFrete,
                          (QStringLiteral("DBEdit_") + QLatin1String(c.campo)).toLatin1().constData(), c.campo,
                          QString::fromUtf8(c.rotulo), c.x, c.y + 18, c.largura);
}

void TFrmCFrete::montaNotas()
{
    PanelNota = new TPanel(TabNotas);
    PanelNota->SetName(QStringLiteral("PanelNota"));
    PanelNota->setGeometry(0, 0, 752, 56);
    QWidget *t = PanelNota;
    kv::RotuloEm(t, "Nota", 8, 8);
    EditNota = new TEdit(t);
    EditNota->SetName(QStringLiteral("EditNota"));
    EditNota->SetBounds(8, 26, 90, 22);
    (new TCompCtrl(EditNota))->AceitarDigitos();
    bbNota = kv::BotaoBusca(t, "bbNota", 100, 26);
    EditSerieNota = kv::LeituraEm(t, "EditSerieNota", "Série", 130, 8, 50);
    EditParceiroNota = kv::LeituraEm(t, "EditParceiroNota", "Cliente", 186, 8, 60);
    EditParceiroNotaDes = kv::CaixaDescricao(t, "EditParceiroNotaDes", 250, 26, 300);
    // Hidden; the lookup writes the chosen invoice's nfcod here as its fourth target, and
    // IncluiNota reads it.
    EditNFCod = kv::CaixaDescricao(t, "EditNFCod", 0, 0, 10);
    EditNFCod->setVisible(false);
    // Only invoices of the company still on no freight bill are offered.
    const auto nota = [](QObject *, quint8 tipo, QString &sql) {
        // CodigoEmpresa is read when the statement is built, so the offer follows the company
        // current at that moment.
        const QString condicoes =
            QStringLiteral(" and nfconhecfretecod is null and nfsta <> 'EX' and nfempparcod = %1").arg(CodigoEmpresa);
        if (tipo == 1)
            sql = QStringLiteral("select nfserie,nfparcod,pardes,nfcod from nf join opnf on nfopnfcod=opnfcod join par "
                                 "on nfparcod=parcod where nfnum = :0") +
                  condicoes;
        else if (tipo == 2)
            sql = QStringLiteral("select nfnum,nfserie,nfparcod,pardes,nfcod from nf join opnf on nfopnfcod=opnfcod "
                                 "join par on nfparcod=parcod where cast(nfnum as varchar(20)) like :0") +
                  condicoes + QStringLiteral(" Order by nfnum desc");
    };
    // A number left changed, or an invoice chosen, is looked for in the list.
    bbNota->OnClick = [this](TObject *s) {
        if (m_lookupNota->ExecutarLookup(s))
            VerificaNotaIncluida();
    };
    m_lookupNota =
        new TCriadorLookup(EditNota, {EditSerieNota, EditParceiroNota, EditParceiroNotaDes, EditNFCod}, bbNota, nota);
    bbIncluir = new TButton(t);
    bbIncluir->SetName(QStringLiteral("bbIncluir"));
    bbIncluir->SetCaption(QStringLiteral("&Incluir"));
    bbIncluir->setGeometry(560, 24, 80, 26);
    // A failure while adding, such as a non-numeric nfcod, is shown by ComAviso instead of
    // escaping the click.
    bbIncluir->OnClick = [this](TObject *) { kv::ComAviso([this] { IncluiNota(); }); };
    // Leaving the panel clears it.
    PanelNota->OnExit = [this](TObject *) {
        for (TEdit *e : {EditNota, EditSerieNota, EditParceiroNota, EditParceiroNotaDes, EditNFCod})
            e->SetText(QString());
    };
    GridNotas = kv::GradeEm(TabNotas, "GridNotas", &DsNotas, 8, 60, 736, 370,
                            {{"nfnum", "Número"}, {"nfserie", "Série"}, {"nfparcod", "Parceiro"}, {"pardes", ""}});
    // An invoice can be removed only while the bill is being edited, and only after confirmation.
    // The removal stays cached until the bill is saved.
    GridNotas->OnDblClick = [this](TObject *) {
        if (QNotas.IsEmpty() || !kv::EmEdicao(&QCFrete))
            return;
        if (Mensagem(QStringLiteral("Tem certeza que deseja retirar essa nota?"), 1) == 6)
            QNotas.Delete();
    };
}

void TFrmCFrete::montaFinanceiro()
{
    PanelParcela = new TPanel(TabFinanceiro);
    PanelParcela->SetName(QStringLiteral("PanelParcela"));
    PanelParcela->setGeometry(0, 0, 752, 56);
    QWidget *t = PanelParcela;
    kv::RotuloEm(t, "Parcela", 8, 8);
    EditParcela = new TEdit(t);
    EditParcela->SetName(QStringLiteral("EditParcela"));
    EditParcela->SetBounds(8, 26, 60, 22);
    (new TCompCtrl(EditParcela))->AceitarDigitos();
    // The number on entry is remembered, so SaiParcela reacts only to a changed number.
    EditParcela->OnEnter = [this](TObject *) { m_parcelaEntrada = EditParcela->Text(); };
    EditParcela->OnExit = [this](TObject *) { SaiParcela(); };
    kv::RotuloEm(t, "Tipo de Cobrança", 76, 8);
    EditCobranca = new TEdit(t);
    EditCobranca->SetName(QStringLiteral("EditCobranca"));
    EditCobranca->SetBounds(76, 26, 50, 22);
    bbCobranca = kv::BotaoBusca(t, "bbCobranca", 128, 26);
    EditCobrancaDes = kv::CaixaDescricao(t, "EditCobrancaDes", 156, 26, 200);
    new TCriadorLookup(
        EditCobranca, {EditCobrancaDes}, bbCobranca,
        ProvedorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                    QStringLiteral("select tccod,tcdes from tc where cast(tcdes as varchar(254)) like :0 "
                                   "order by tcdes")));
    kv::RotuloEm(t, "Valor", 364, 8);
    EditValorParcela = new TEdit(t);
    EditValorParcela->SetName(QStringLiteral("EditValorParcela"));
    EditValorParcela->SetBounds(364, 26, 90, 22);
    (new TCompCtrl(EditValorParcela))->AceitarNumeros();
    kv::RotuloEm(t, "Vencimento", 462, 8);
    EditVencimento = new TMaskEdit(t);
    EditVencimento->SetName(QStringLiteral("EditVencimento"));
    EditVencimento->SetBounds(462, 26, 90, 22);
    // The mask keeps the slashes in the text, so IncluiParcela can read it as dd/MM/yyyy.
    EditVencimento->SetEditMask(QStringLiteral("99/99/9999;1;_"));
    PanelParcela->OnExit = [this](TObject *) {
        for (TEdit *e : {EditParcela, EditCobranca, EditCobrancaDes, EditValorParcela})
            e->SetText(QString());
        EditVencimento->SetText(QString());
        m_parcelaEntrada.clear();
    };
    GridParcelas = kv::GradeEm(
        TabFinanceiro, "GridParcelas", &DsParcelas, 8, 60, 736, 370,
        {{"cfpgcod", "Parcela"}, {"cfpgtccod", "Cobrança"}, {"tcdes", ""}, {"cfpgv", "Valor"}, {"cfpgdvenc", "Venc."}});
    // Puts the clicked instalment's number in the entry box and focuses it, ready to be changed or
    // removed through the panel.
    GridParcelas->OnDblClick = [this](TObject *) {
        if (QParcelas.IsEmpty())
            return;
        EditParcela->SetText(QString::number(inteiro(QParcelas, "cfpgcod")));
        if (EditParcela->CanFocus())
            EditParcela->SetFocus();
    };
}

void TFrmCFrete::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // Loads the user's rights into PodeIncluir, PodeAlterar and PodeExcluir, which HabilitaBotoes
    // then applies.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
}

void TFrmCFrete::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &DsCFrete);
    // Opens on id 0, so the screen starts with no bill and the toolbar can still offer Novo.
    AbreConhecimento(0);
    PageControl1->SetActivePageIndex(0);
    HabilitaBotoes(&DsCFrete, this, PodeIncluir, PodeExcluir, PodeAlterar);
    habilitaEdicao();
}

// Reopens the bill by id; an id no bill has leaves the query empty. The scroll handler is called
// directly so descriptions, details and the recorded stored identity follow the reopened bill.
void TFrmCFrete::AbreConhecimento(int id)
{
    QCFrete.Close();
    QCFrete.Params[0].SetAsInteger(id);
    QCFrete.Open();
    QCFreteAfterScroll(&QCFrete);
}

void TFrmCFrete::habilitaEdicao()
{
    // Search buttons, invoice entry and the model combo are only usable while the bill is in edit
    // or insert.
    const bool editando = kv::EmEdicao(&QCFrete);
    for (TWinControl *c :
         std::initializer_list<TWinControl *>{Fornecedor.botao, Remetente.botao, Destinatario.botao, bbOperacao, bbNota,
                                              bbCFOP, bbCST, bbCSTPisCofins, bbCobranca, bbIncluir, EditNota, cbModelo})
        c->SetEnabled(editando);
}

void TFrmCFrete::mostraParte(const PainelParte &p, bool fornecedor)
{
    // A code edit with no field gives code 0. RetornaValor returns the seven columns as a list. An
    // unknown code gives a shorter list whose missing positions read as empty, so every box is
    // cleared.
    const QVariantList v =
        RetornaValor(sqlParte(fornecedor, true), QVariant(p.codigo->Field() ? p.codigo->Field()->AsInteger() : 0))
            .toList();
    TEdit *const alvos[] = {p.nome, p.cnpj, p.inscricao, p.endereco, p.cidade, p.cep, p.uf};
    for (int i = 0; i < 7; ++i)
        alvos[i]->SetText(v.value(i).toString().trimmed());
}

void TFrmCFrete::QCFreteAfterScroll(TDataSet *DataSet)
{
    const TField *id = DataSet->FieldByName(QStringLiteral("cfrete_id"));
    // A new bill's id is null, so the caption ends empty instead of showing a number.
    PanelCodigo->SetCaption(QStringLiteral(" Código => ") +
                            (id->IsNull() ? QString() : QString::number(id->AsInteger())));
    mostraParte(Fornecedor, true);
    mostraParte(Remetente, false);
    mostraParte(Destinatario, false);
    EditOperacaoDes->SetText(
        RetornaValor(QStringLiteral("select opnfdes from opnf where opnfcod=:0 and opnftopnfcod = 'CT' "),
                     inteiro(*DataSet, "cfrete_opnfcod"))
            .toString());
    // cfrete_cfop is text; text that is not a number is looked up as 0, which clears the
    // description.
    const QString cfop = texto(*DataSet, "cfrete_cfop");
    bool numerico = false;
    const int codigoCfop = cfop.toInt(&numerico);
    EditCFOPDes->SetText(
        RetornaValor(QStringLiteral("select cast(cfopdes as varchar(254)) from cfop where cfopcod = :0 and ") +
                         RetornaSQLLookup(QStringLiteral("cfop")),
                     numerico ? codigoCfop : 0)
            .toString());
    EditCSTDes->SetText(
        RetornaValor(QStringLiteral("select csttributacao from cst where cstcod=:0"), texto(*DataSet, "cfrete_cst"))
            .toString());
    EditCSTPisCofinsDes->SetText(
        RetornaValor(QStringLiteral("select cstpiscofins_descricao from cstpiscofins join emp on empregtribcod = "
                                    "cstpiscofins_regtribcod and empparcod = :0 where cstpiscofins_cod = :1"),
                     QVariantList{CodigoEmpresa, texto(*DataSet, "cfrete_cstpiscofinscod")})
            .toString());
    // A bill with no id reloads its details on 0, which shows no invoices.
    const int chave = id->IsNull() ? 0 : id->AsInteger();
    QNotas.Close();
    QNotas.Params[0].SetAsInteger(chave);
    QNotas.Open();
    QParcelas.Close();
    QParcelas.Params[0].SetAsInteger(chave);
    QParcelas.Open();
    // The stored number, series, supplier and company are kept from the moment the bill is loaded.
    // dados hands them to the save, which can then find records filed under the bill's former
    // identity.
    m_numeroAnterior = inteiro(*DataSet, "cfrete_conhecimento");
    m_serieAnterior = texto(*DataSet, "cfrete_serie");
    m_fornecedorAnterior = inteiro(*DataSet, "cfrete_fornecedor_cod");
    m_empresaAnterior = inteiro(*DataSet, "cfrete_empparcod");
    AplicaOperacao();
    // The combo moves to the first item whose two leading characters equal the stored model, so
    // "08" selects "08 - CT". An empty model leaves the combo where it was.
    const QString modelo = texto(*DataSet, "cfrete_modelo");
    for (int i = 0; i < cbModelo->Items().size(); ++i)
        if (!modelo.isEmpty() && cbModelo->Items()[i].left(2) == modelo) {
            cbModelo->SetItemIndex(i);
            break;
        }
}

bool TFrmCFrete::FinanceiroEmAberto() const
{
    // With no bill loaded the financial record counts as open, which leaves the panel's rules to
    // the other conditions.
    if (!QCFrete.Active())
        return true;
    return kv::FinanceiroEmAberto(CodigoEmpresa, inteiro(QCFrete, "cfrete_conhecimento"),
                                  texto(QCFrete, "cfrete_serie"), inteiro(QCFrete, "cfrete_fornecedor_cod"));
}

void TFrmCFrete::AplicaOperacao()
{
    DadosOperacao operacao;
    // With no bill open, operation stays as DadosOperacao is built by default.
    if (QCFrete.Active())
        CarregaOperacao(inteiro(QCFrete, "cfrete_opnfcod"), operacao);
    const bool emAberto = FinanceiroEmAberto();
    const bool editando = kv::EmEdicao(&QCFrete);
    // Instalments can be typed only when the financial record is still open, the operation
    // generates payables and receivables, and the bill is being edited. Losing any of the three
    // greys the panel.
    const bool parcelas = emAberto && operacao.geraCPR && editando;
    for (TWinControl *c :
         std::initializer_list<TWinControl *>{EditParcela, EditCobranca, EditValorParcela, EditVencimento}) {
        c->SetEnabled(parcelas);
        c->SetColor(parcelas ? clWindow : clBtnFace);
    }
    bbCobranca->SetEnabled(parcelas);
    EditCobrancaDes->SetColor(parcelas ? clInfoBk : clBtnFace);
    // Once a document of the bill's title is settled its identity and total
    // stay as they are.
    const bool identidade = emAberto && editando;
    for (TDBEdit *e : {DBEditConhecimento, DBEditSerie, DBEditSubSerie, Fornecedor.codigo, DBEditTotal})
        e->SetReadOnly(!identidade);
    Fornecedor.botao->SetEnabled(identidade);
}

// Recomputes one tax value in the record from its rate and base. Outside edit or insert nothing
// changes.
void TFrmCFrete::calculaImpostos(TObject *campo)
{
    if (!kv::EmEdicao(&QCFrete))
        return;
    const auto valor = [this](const char *c) { return QCFrete.FieldByName(QString::fromLatin1(c))->AsDecimal(); };
    // A tax value is money: held to the cent, as the fiscal files and books
    // that read the bill take it.
    const auto define = [this](const char *c, const kv::Decimal &v) {
        QCFrete.FieldByName(QString::fromLatin1(c))->SetAsDecimal(v.round(2, kv::Rounding::HalfEven));
    };
    // Entering the ICMS value computes rate/100 × base. With rate 12 and base 1000.05 that is
    // 120.006, stored as 120.01. Ties round to even, so 0.125 is stored as 0.12.
    if (campo == DBEditVICMS)
        define("cfrete_comp_vicms", valor("cfrete_comp_aliqicms").divide(100).multiply(valor("cfrete_comp_bcicms")));
    else if (campo == DBEditVCofins)
        define("cfrete_vl_cofins", valor("cfrete_aliq_cofins").multiply(valor("cfrete_vl_bc_cofins")).divide(100));
    else
        define("cfrete_vl_pis", valor("cfrete_aliq_pis").multiply(valor("cfrete_vl_bc_pis")).divide(100));
}

void TFrmCFrete::CarregaAliquotaCST()
{
    if (!kv::EmEdicao(&QCFrete))
        return;
    // Reads the CST's PIS rate and its editable flag for the current company's tax regime.
    const QVariantList v =
        RetornaValor(QStringLiteral("select cstpiscofins_aliq_pis, cstpiscofins_aliq_editavel from cstpiscofins join "
                                    "regtrib on regtribcod = cstpiscofins_regtribcod join emp on empregtribcod = "
                                    "regtribcod and empparcod = :0 where cstpiscofins_cod = :1"),
                     QVariantList{CodigoEmpresa, texto(QCFrete, "cfrete_cstpiscofinscod")})
            .toList();
    kv::Decimal aliquota;
    kv::Decimal::fromVariant(v.value(0), &aliquota);
    QCFrete.FieldByName(QStringLiteral("cfrete_aliq_pis"))->SetAsDecimal(aliquota);
    // Only the flag "S" leaves the rate editable. Otherwise the focus moves to the PIS value,
    // whose entry recomputes PIS from the rate just loaded.
    const bool editavel = v.value(1).toString().trimmed() == QLatin1String("S");
    DBEditAliqPis->SetReadOnly(!editavel);
    if (!editavel && DBEditVPis->CanFocus())
        DBEditVPis->SetFocus();
}

void TFrmCFrete::VerificaNotaIncluida()
{
    // An empty list has nothing to compare, so a looked-up invoice is simply ready to be added.
    if (!QNotas.Active() || QNotas.IsEmpty())
        return;
    const int numero = EditNota->Text().toInt();
    for (QNotas.First(); !QNotas.Eof(); QNotas.Next()) {
        // A row matches only on the same number, series, partner and current company. The first
        // match ends the walk.
        if (inteiro(QNotas, "nfnum") != numero || texto(QNotas, "nfserie") != EditSerieNota->Text().trimmed() ||
            inteiro(QNotas, "nfparcod") != EditParceiroNota->Text().toInt() ||
            inteiro(QNotas, "nfempparcod") != CodigoEmpresa)
            continue;
        const QString escolha = RegistroExistente();
        // Altering keeps that row's nfcod in the hidden box, so Incluir edits the listed invoice
        // instead of adding it again.
        if (escolha == QLatin1String("mrAlterar")) {
            EditNFCod->SetText(QString::number(inteiro(QNotas, "nfcod")));
            EditNota->SetFocus();
            return;
        }
        // Deleting removes the row from the cached list. Deleting, or any other answer, clears the
        // entry boxes.
        if (escolha == QLatin1String("mrExcluir"))
            QNotas.Delete();
        for (TEdit *e : {EditNota, EditSerieNota, EditParceiroNota, EditParceiroNotaDes, EditNFCod})
            e->SetText(QString());
        return;
    }
}

void TFrmCFrete::IncluiNota()
{
    // Number, series and partner are checked in that order, each stopping at the first one empty.
    if (EditNota->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o Número da Nota."), 4);
        EditNota->SetFocus();
        return;
    }
    if (EditSerieNota->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe a Série."), 4);
        return;
    }
    if (EditParceiroNota->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o Parceiro."), 4);
        return;
    }
    // The number's field takes digits and a comma: "1,2" is refused, never
    // taken for another invoice.
    int numero = 0;
    try {
        // The number was checked as non-empty above, so the optional holds a value or the
        // conversion raises TExcecaoEdit.
        numero = *kv::InteiroDoControle(EditNota, QStringLiteral("Nota"));
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return;
    }
    const int nfcod = StrToInt(EditNFCod->Text());
    // An invoice already listed under the same nfcod is overwritten in place, so adding one
    // invoice twice never lists it twice.
    if (QNotas.Locate(QStringLiteral("nfcod"), nfcod))
        QNotas.Edit();
    else
        QNotas.Append();
    QNotas.FieldByName(QStringLiteral("nfcod"))->SetAsInteger(nfcod);
    QNotas.FieldByName(QStringLiteral("nfnum"))->SetAsInteger(numero);
    QNotas.FieldByName(QStringLiteral("nfserie"))->SetAsString(EditSerieNota->Text());
    QNotas.FieldByName(QStringLiteral("nfparcod"))->SetAsInteger(StrToInt(EditParceiroNota->Text()));
    QNotas.FieldByName(QStringLiteral("pardes"))->SetAsString(EditParceiroNotaDes->Text());
    // The current company is stored with each invoice, which VerificaNotaIncluida compares
    // against.
    QNotas.FieldByName(QStringLiteral("nfempparcod"))->SetAsInteger(CodigoEmpresa);
    QNotas.Post();
    for (TEdit *e : {EditNota, EditSerieNota, EditParceiroNota, EditParceiroNotaDes, EditNFCod})
        e->SetText(QString());
    if (EditNota->CanFocus())
        EditNota->SetFocus();
}

void TFrmCFrete::SaiParcela()
{
    // Leaving the box unchanged, or empty, asks nothing.
    if (EditParcela->Text() == m_parcelaEntrada || EditParcela->Text().isEmpty())
        return;
    // The new number becomes the reference, so leaving the box again without a change does not ask
    // a second time.
    m_parcelaEntrada = EditParcela->Text();
    // A number not yet listed is a new instalment and needs no question.
    if (!QParcelas.Locate(QStringLiteral("cfpgcod"), EditParcela->Text().toInt()))
        return;
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        EditCobranca->SetText(QString::number(inteiro(QParcelas, "cfpgtccod")));
        EditCobrancaDes->SetText(texto(QParcelas, "tcdes"));
        // The value is shown with two decimals and the due date as dd/MM/yyyy, the forms
        // IncluiParcela reads back.
        EditValorParcela->SetText(QParcelas.FieldByName(QStringLiteral("cfpgv"))->AsDecimal().format(u"0.00"));
        EditVencimento->SetText(
            QParcelas.FieldByName(QStringLiteral("cfpgdvenc"))->AsDate().toString(QStringLiteral("dd/MM/yyyy")));
        return;
    }
    // Deleting removes the instalment from the cached list. Deleting, or any other answer, clears
    // the panel.
    if (escolha == QLatin1String("mrExcluir"))
        QParcelas.Delete();
    for (TEdit *e : {EditParcela, EditCobranca, EditCobrancaDes, EditValorParcela})
        e->SetText(QString());
    EditVencimento->SetText(QString());
}

void TFrmCFrete::IncluiParcela()
{
    const auto aviso = [](const char *m, TWinControl *c) {
        Mensagem(QString::fromUtf8(m), 4);
        if (c->CanFocus())
            c->SetFocus();
    };
    // A figure typed that is no number is refused naming its field, never
    // taken as no figure.
    int numero = 0, cobranca = 0;
    kv::Decimal valor;
    try {
        // Empty boxes become 0 through value_or and are then refused by the checks below with
        // their own messages.
        numero = kv::InteiroDoControle(EditParcela, QStringLiteral("Parcela")).value_or(0);
        cobranca = kv::InteiroDoControle(EditCobranca, QStringLiteral("Tipo de Cobrança")).value_or(0);
        valor = kv::NumeroDoControle(EditValorParcela, QStringLiteral("Valor")).value_or(kv::Decimal());
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return;
    }
    // Checks run in order: number, charge type, a value above zero, then a valid due date. Only
    // the first failure is shown.
    if (numero <= 0)
        return aviso("Informe a Parcela.", EditParcela);
    if (cobranca <= 0)
        return aviso("Informe o Tipo de Cobrança.", EditCobranca);
    if (valor.sign() <= 0)
        return aviso("Informe o Valor.", EditValorParcela);
    const QDate vencimento = QDate::fromString(EditVencimento->Text(), QStringLiteral("dd/MM/yyyy"));
    // A partly typed date, or a day that does not exist in its month, fails isValid and is
    // refused.
    if (!vencimento.isValid())
        return aviso("Informe o Vencimento.", EditVencimento);
    // Typing an existing number replaces that instalment: 2 typed again overwrites instalment 2.
    if (QParcelas.Locate(QStringLiteral("cfpgcod"), numero))
        QParcelas.Edit();
    else
        QParcelas.Append();
    QParcelas.FieldByName(QStringLiteral("cfpgcod"))->SetAsInteger(numero);
    QParcelas.FieldByName(QStringLiteral("cfpgv"))->SetAsDecimal(valor);
    QParcelas.FieldByName(QStringLiteral("cfpgtccod"))->SetAsInteger(cobranca);
    QParcelas.FieldByName(QStringLiteral("tcdes"))->SetAsString(EditCobrancaDes->Text());
    QParcelas.FieldByName(QStringLiteral("cfpgdvenc"))->SetAsDate(vencimento);
    QParcelas.Post();
    for (TEdit *e : {EditParcela, EditCobranca, EditCobrancaDes, EditValorParcela})
        e->SetText(QString());
    EditVencimento->SetText(QString());
    // Clearing the reference means the next number typed is treated as changed.
    m_parcelaEntrada.clear();
    if (EditParcela->CanFocus())
        EditParcela->SetFocus();
}

void TFrmCFrete::QCFreteNewRecord(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("cfrete_empparcod"))->SetAsInteger(CodigoEmpresa);
    // The id stays 0 until QCFreteBeforePost draws the real key from seq_cfrete.
    DataSet->FieldByName(QStringLiteral("cfrete_id"))->SetAsInteger(0);
}

// Stops the post: it switches to tab aba unless aba is negative, shows the message, focuses the
// control if possible and calls Abort.
void TFrmCFrete::recusa(const QString &mensagem, int aba, TWinControl *foco)
{
    if (aba >= 0)
        PageControl1->SetActivePageIndex(aba);
    Mensagem(mensagem, 4);
    if (foco && foco->CanFocus())
        foco->SetFocus();
    Abort();
}

// Checks that the access key agrees with the bill; on a mismatch it raises a message showing both
// values.
void TFrmCFrete::confereChave(const QString &cnpjFornecedor)
{
    const QString chave = texto(QCFrete, "cfrete_chave");
    const QString numero = QString::number(inteiro(QCFrete, "cfrete_conhecimento"));
    const QString serie = texto(QCFrete, "cfrete_serie");
    // A part that is no number raises the conversion error.
    const QString numeroChave = QString::number(StrToInt(chave.mid(25, 9)));
    // The nine characters from offset 25 must be the bill's number without leading zeros. For
    // example "000001234" becomes "1234", which must equal the number typed.
    if (numeroChave != numero)
        throw Exception(QStringLiteral("Número de conhecimento na chave diferente do número de conhecimento "
                                       "informado.\r\nNúmero da conhecimento na chave  :") +
                        numeroChave + QStringLiteral("\r\n") + QStringLiteral("Número da conhecimento informado :") +
                        numero);
    // The three characters from offset 22 are compared with the series as stored: "001" becomes
    // "1", so a series stored as "1" matches.
    const QString serieChave = QString::number(StrToInt(chave.mid(22, 3)));
    if (serieChave != serie)
        throw Exception(
            QStringLiteral("Série do conhecimento na chave diferente da série informada.\r\nSérie na chave  :") +
            serieChave + QStringLiteral("\r\n") + QStringLiteral("Série informada :") + serie);
    // The fourteen characters from offset 6 must equal the carrier's registered CNPJ exactly as
    // stored, trimmed.
    const QString cnpjChave = chave.mid(6, 14);
    if (cnpjChave != cnpjFornecedor)
        throw Exception(QStringLiteral("CNPJ do fornecedor do conhecimento na chave diferente do fornecedor "
                                       "informado.\r\nfornecedor na chave  :") +
                        cnpjChave + QStringLiteral("\r\n") + QStringLiteral("fornecedor informada :") + cnpjFornecedor);
}

void TFrmCFrete::QCFreteBeforePost(TDataSet *DataSet)
{
    const int empresa = inteiro(*DataSet, "cfrete_empparcod");
    const int fornecedor = inteiro(*DataSet, "cfrete_fornecedor_cod");
    const QString cnpj =
        RetornaValor(QStringLiteral("select parcnpjcpf from par where parcod = :0"), fornecedor).toString().trimmed();
    // The chosen model is written to the record first, so the checks below and the save see it.
    const QString modelo = cbModelo->Text().left(2);
    DataSet->FieldByName(QStringLiteral("cfrete_modelo"))->SetAsString(modelo);
    const bool eletronico = modelo == QLatin1String("57") || modelo == QLatin1String("67");

    // Checks run in order: at least one invoice, the key for electronic models, a rate where the
    // CST requires one, and duplicates. The first failure aborts the post.
    if (!QNotas.Active() || QNotas.IsEmpty())
        recusa(QStringLiteral("É necessário informar pelo menos uma nota referente a esse Conhecimento de Frete"), 3,
               EditNota);
    if (eletronico && DataSet->FieldByName(QStringLiteral("cfrete_chave"))->IsNull())
        recusa(QStringLiteral("Para documentos com modelo %1 é necessário informar a chave do CT-e.").arg(modelo), 0,
               DBEditChave);
    const QString cstPis = texto(*DataSet, "cfrete_cstpiscofinscod");
    // The rate is required only when the CST's cstpiscofins_aliq_obrigatoria is "S" for the
    // current company's tax regime.
    if (RetornaValor(QStringLiteral("select cstpiscofins_aliq_obrigatoria from cstpiscofins join regtrib on regtribcod "
                                    "= cstpiscofins_regtribcod join emp on empregtribcod = regtribcod and empparcod = "
                                    ":0 where cstpiscofins_cod =:1 "),
                     QVariantList{CodigoEmpresa, cstPis})
                .toString()
                .trimmed() == QLatin1String("S") &&
        DataSet->FieldByName(QStringLiteral("cfrete_aliq_pis"))->IsNull())
        recusa(QStringLiteral("A CST PIS: ") + cstPis + QStringLiteral(" necessita obrigatoriamente de uma alíquota."),
               -1, DBEditAliqPis);
    const int numero = inteiro(*DataSet, "cfrete_conhecimento");
    const QString serie = texto(*DataSet, "cfrete_serie");
    // Duplicate number or key checks are made only for a new bill; the bill's own id is passed so
    // it is not counted against itself.
    if (DataSet->State() == dsInsert) {
        if (kv::ExisteConhecimento(numero, serie, fornecedor, empresa, inteiro(*DataSet, "cfrete_id")))
            recusa(kv::MensagemConhecimentoExistente(false, numero, serie, fornecedor), 0, DBEditConhecimento);
        if (eletronico &&
            kv::ExisteChaveConhecimento(texto(*DataSet, "cfrete_chave"), empresa, inteiro(*DataSet, "cfrete_id")))
            recusa(kv::MensagemConhecimentoExistente(true, numero, serie, fornecedor), 0, DBEditConhecimento);
    }
    if (eletronico)
        confereChave(cnpj);
    // The type follows the screen's mode: 'E' in entry mode, 'S' in exit mode.
    DataSet->FieldByName(QStringLiteral("cfrete_tipo"))
        ->SetAsString(m_modo == 0 ? QStringLiteral("E") : QStringLiteral("S"));
    ValidaEGeraSQL(&DsCFrete, QStringLiteral("cfrete"), QStringLiteral("cfrete_id"));
    // The key is drawn before the tax fields are checked, so a refusal below can come after a key
    // was drawn. tbGravarClick keeps that key for the next attempt.
    kv::ChaveDaSequencia(DataSet, QStringLiteral("cfrete_id"), QStringLiteral("select nextval ('seq_cfrete')"));

    const std::pair<TDBEdit *, const char *> impostos[] = {
        {DBEditTotal, "Informe o Valor Total"},
        {DBEditCFOP, "Informe o CFOP"},
        {DBEditCST, "Informe o CST"},
        {DBEditBCICMS, "Informe a Base de Cálculo do CST"},
        {DBEditAliqICMS, "Informe a Alíquota"},
        {DBEditVICMS, "Informe o Valor de ICMS"},
        {DBEditIsento, "Preencha o campo Isento"},
        {DBEditOutros, "Preencha o campo Outros"},
        {DBEditCSTPisCofins, "Informe o CST"},
        {DBEditBCPis, "Informe a Base de Cálculo do PIS"},
        {DBEditAliqPis, "Informe a Alíquota do PIS"},
        {DBEditVPis, "Informe o Valor do PIS"},
        {DBEditBCCofins, "Informe Base de Cálculo do COFINS"},
        {DBEditAliqCofins, "Informe a Alíquota do COFINS"},
        {DBEditVCofins, "Informe o Valor do COFINS"},
    };
    // Each tax field must hold some text; zero is accepted. The first empty one switches to the
    // Tributação tab and focuses the field.
    for (const auto &[edit, mensagem] : impostos)
        if (edit->Field()->AsString().trimmed().isEmpty())
            recusa(QString::fromUtf8(mensagem), 1, edit);

    DadosOperacao operacao;
    CarregaOperacao(inteiro(*DataSet, "cfrete_opnfcod"), operacao);
    // A FOB bill whose operation generates payables and receivables must have at least one
    // instalment.
    if (texto(*DataSet, "cfrete_frete") == QLatin1String("1") && operacao.geraCPR &&
        (!QParcelas.Active() || QParcelas.IsEmpty()))
        recusa(QStringLiteral("Este frete é FOB, é necessário lançar financeiro"), 4, EditParcela);
}

kv::DadosConhecimentoFrete TFrmCFrete::dados() const
{
    kv::DadosConhecimentoFrete d;
    d.id = inteiro(QCFrete, "cfrete_id");
    // A bill still marked inserted in the cache is saved as new.
    d.novo = QCFrete.UpdateStatus() == usInserted;
    d.empresa = inteiro(QCFrete, "cfrete_empparcod");
    d.tipo = m_modo == 0 ? QLatin1Char('E') : QLatin1Char('S');
    d.numero = inteiro(QCFrete, "cfrete_conhecimento");
    d.serie = texto(QCFrete, "cfrete_serie");
    d.modelo = texto(QCFrete, "cfrete_modelo");
    d.chave = texto(QCFrete, "cfrete_chave");
    d.fornecedor = inteiro(QCFrete, "cfrete_fornecedor_cod");
    d.total = QCFrete.FieldByName(QStringLiteral("cfrete_comp_totalserv"))->AsDecimal();
    d.operacao = inteiro(QCFrete, "cfrete_opnfcod");
    // The identity recorded when the bill was loaded is sent beside the current one.
    d.numeroAnterior = m_numeroAnterior;
    d.serieAnterior = m_serieAnterior;
    d.fornecedorAnterior = m_fornecedorAnterior;
    d.empresaAnterior = m_empresaAnterior;
    // Walking the lists moves their cursors, which needs the queries non-const.
    auto &notas = const_cast<TQuery &>(QNotas);
    for (notas.First(); !notas.Eof(); notas.Next())
        d.notas << inteiro(notas, "nfcod");
    auto &parcelas = const_cast<TQuery &>(QParcelas);
    for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
        d.parcelas.push_back({inteiro(parcelas, "cfpgcod"), parcelas.FieldByName(QStringLiteral("cfpgv"))->AsDecimal(),
                              parcelas.FieldByName(QStringLiteral("cfpgdvenc"))->AsDate(),
                              inteiro(parcelas, "cfpgtccod")});
    // Lets the save know whether the instalments were touched at all.
    d.parcelasAlteradas = QParcelas.UpdatesPending();
    return d;
}

void TFrmCFrete::QCFreteAfterPost(TDataSet *)
{
    try {
        const kv::DadosConhecimentoFrete d = dados();
        // The save receives a callback that applies QCFrete's cached changes, so the bill's row is
        // written at the point the save chooses. The cache is committed only after the whole save
        // returns.
        kv::GravaConhecimentoFrete(d, [this] { QCFrete.ApplyUpdates(); });
        QCFrete.CommitUpdates();
        // Reopened by the id drawn during the post, so the screen shows the bill as stored.
        AbreConhecimento(d.id);
    } catch (const EAbort &) {
        // A silent abort, such as one from recusa, is passed on unchanged, so no second message
        // appears.
        throw;
    } catch (const kv::BaseException &e) {
        // Shown by the save's handler once the screen is given back.
        throw Exception(QStringLiteral("Erro ao gravar Conhecimento de Frete: ") + e.message());
    }
}

void TFrmCFrete::tbNovoClick(TObject *)
{
    // Insert needs an open query, so one is opened on id 0 first.
    if (!QCFrete.Active())
        AbreConhecimento(0);
    QCFrete.Insert();
    // Pending invoice and instalment changes are dropped and both lists reopened on 0, so a new
    // bill starts with no invoices or instalments.
    QNotas.CancelUpdates();
    QParcelas.CancelUpdates();
    QNotas.Close();
    QNotas.Params[0].SetAsInteger(0);
    QNotas.Open();
    QParcelas.Close();
    QParcelas.Params[0].SetAsInteger(0);
    QParcelas.Open();
    PageControl1->SetActivePageIndex(0);
}

bool TFrmCFrete::recusaOutraEmpresa()
{
    // An empty answer means the bill's company may be changed from here.
    const QString recusa = kv::RecusaEmpresaConhecimento(inteiro(QCFrete, "cfrete_empparcod"));
    if (recusa.isEmpty())
        return false;
    Mensagem(recusa, 4);
    return true;
}

void TFrmCFrete::tbAlterarClick(TObject *)
{
    // Only a loaded bill of an allowed company can be put into edit.
    if (QCFrete.IsEmpty() || recusaOutraEmpresa())
        return;
    QCFrete.Edit();
}

void TFrmCFrete::tbGravarClick(TObject *)
{
    if (!kv::EmEdicao(&QCFrete))
        return;
    // A code still in focus is checked against its lookup first; an unknown code stops the save.
    if (!kv::ConfereCodigoFocado(this, m_lookups))
        return;
    kv::ComAviso(
        [this] {
            // A save that does not go through gives the document back as
            // typed: a new one still new, with the key its post drew.
            kv::TelaDigitada digitada(this, {&QCFrete, &QNotas, &QParcelas});
            digitada.MantemChave(QCFrete, QStringLiteral("cfrete_id"));
            QCFrete.Post();
            digitada.Gravada();
        },
        PageControl1);
}

void TFrmCFrete::tbExcluirClick(TObject *)
{
    if (!QCFrete.Active() || QCFrete.IsEmpty() || recusaOutraEmpresa())
        return;
    // A bill whose financial record is no longer open cannot be deleted.
    if (!FinanceiroEmAberto()) {
        Mensagem(QString::fromUtf8(kv::MensagemExclusaoFinanceiroBaixado), 4);
        return;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir esse Conhecimento de Frete?"), 1) != 6)
        return;
    const int id = inteiro(QCFrete, "cfrete_id");
    if (!kv::ComAviso([&] {
            // The type passed follows the stored cfrete_tipo: "S" gives 'S' and anything else
            // gives 'E'.
            kv::ExcluiConhecimentoFrete(
                id, inteiro(QCFrete, "cfrete_empparcod"), inteiro(QCFrete, "cfrete_conhecimento"),
                texto(QCFrete, "cfrete_serie"), inteiro(QCFrete, "cfrete_fornecedor_cod"),
                texto(QCFrete, "cfrete_tipo") == QLatin1String("S") ? QLatin1Char('S') : QLatin1Char('E'));
        }))
        return;
    // Reopens the same id, so the screen shows what is now stored under it.
    AbreConhecimento(id);
}

void TFrmCFrete::tbBuscarClick(TObject *)
{
    // The search lists only bills of this screen's mode. The search window is destroyed when
    // ShowModal returns, and a chosen row reopens here through OnEscolha.
    auto busca = std::make_unique<TFormCTEBusca>();
    busca->SetModo(m_modo);
    busca->OnEscolha = [this](int id) { AbreConhecimento(id); };
    busca->ShowModal();
}

void TFrmCFrete::tbListagemClick(TObject *)
{
    // The condition from RetornaSQLLookup lands in the join's on clause, limiting the listing to
    // bills of the screen's mode, newest id first.
    Listagem(&DsCFrete, QStringLiteral("Conhecimento de Frete"),
             QStringLiteral("select  * from cfrete join par on parcod = cfrete_fornecedor_cod") +
                 RetornaSQLLookup(QStringLiteral("listagem")) + QStringLiteral(" order by cfrete_id desc"));
}
