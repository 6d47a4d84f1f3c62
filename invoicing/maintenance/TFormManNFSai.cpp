/*
 * Screen for correcting an outgoing invoice already saved. It uses four queries: header (nf),
 * items (nfi) and NF-e record (nfe), keyed by nfcod, and linked documents (nfod), keyed by number,
 * series, partner and company. A search positions the header, and carrega then refreshes
 * descriptions, item tax sums, the model and the three detail queries. "Alterar" puts the header
 * and the NF-e record in edit once ValidaAlteracaoNotaFiscal allows it; CST, CFOP and benefit
 * cells are corrected in the grid with lookups. "Gravar" posts, runs VerificaNotaSaida, then in
 * one transaction relocks the invoice, carries number and series to the items and applies
 * everything, restoring the typed state on failure.
 */
#include "invoicing/maintenance/TFormManNFSai.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/EstadoInterface.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasData.h"
#include "core/RotinasDominio.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/StatusNotaFiscal.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/ValidacaoCodigo.h"
#include "core/TelaDigitada.h"
#include "invoicing/cancellation/RotinasNotaFiscal.h"
#include "invoicing/cancellation/TelasNotaFiscal.h"
#include "invoicing/maintenance/ManutencaoNotaSaida.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TelasRetaguarda.h"

#include <QProgressBar>

TFormManNFSai *FormManNFSai = nullptr;

namespace mannfsai {

// The grid's columns, in the order their indexes mean.
struct ColunaGrade {
    const char *campo;
    const char *titulo;
    bool somenteLeitura;
};
// The array index is the grid's column index. SQLColuna and DBGridNFIColExit rely on 7 (CST ICMS),
// 8 (CST Pis/Cofins), 9 (CST IPI), 10 (CFOP) and 28 (benefit code), so reordering entries changes
// which lookups run.
const ColunaGrade colunas[] = {
    {"nfiprocod", "Código", true},        {"nfiuvecod", "Embalagem", true},
    {"ProRef", "ProRef", true},           {"ProDes", "Descrição", true},
    {"nfiqtde", "Qtde", true},            {"nfiuvemult", "Mult", true},
    {"nfivl", "Total", true},             {"nficstcod", "CST ICMS", false},
    {"nficstpiscofinscod", "CST Pis/Cofins", false}, {"nficstipicod", "CST IPI", false},
    {"nficfopcod", "CFOP", false},        {"nficsosncod", "CSOSN", false},
    {"nfibcicms", "BC ICMS", false},      {"nfialiqicms", "Aliq ICMS", false},
    {"nfivlicms", "Valor ICMS", false},   {"nfivlisento", "Isento", true},
    {"nfivloutros", "Outros", true},      {"nfibcicmsst", "BC ICMS Subst", false},
    {"nfivlicmsst", "ICMS Subst", false}, {"nfialiqiva", "IVA", false},
    {"nfivlicmsst", "Valor ST", false},   {"nfivlipi", "VL IPI", false},
    {"nfialiqipi", "Aliq IPI", false},    {"nfivldespnrat", "Desp. Não Rat.", true},
    {"nfivldesprat", "Desp. Rat.", true}, {"nfivlfrete", "Frete", true},
    {"nfivlseguro", "Seguro", true},      {"nfivloutrasdesp", "Outras Desp.", false},
    {"nficbenef", "Cod. Beneficio", false},
};

// A header field made from kv::CampoNota with its edit explicitly set not read-only, for the
// values the user may correct.
TDBEdit *editavel(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, const QString &rotulo, int x,
                  int y, int largura)
{
    TDBEdit *e = kv::CampoNota(pai, fonte, nome, coluna, rotulo, x, y, largura);
    e->SetReadOnly(false);
    return e;
}

// A read-only total box with its caption 16 pixels above it; only the box is returned, and carrega
// fills it from the item sums.
TEdit *soma(QWidget *pai, const char *nome, const QString &rotulo, int x, int y)
{
    auto *r = new TLabel(pai);
    r->SetCaption(rotulo);
    r->SetBounds(x, y - 16, 110, 16);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, 110, 22);
    e->SetReadOnly(true);
    return e;
}

// Reads a sums box's formatted text back as a number for the freight spread.
kv::Decimal decimal(const TEdit *e)
{
    kv::Decimal d;
    kv::LeNumeroDigitado(e->Text(), &d);
    return d;
}

} // namespace mannfsai


TFormManNFSai::TFormManNFSai(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormManNFSai"));
    SetCaption(QStringLiteral("Manutenção de Notas de Saída"));
    SetKeyPreview(true);
    resize(900, 640);

    ToolBar1 = kv::BarraAlteraPedido(this, tbAlterar, tbGravar, tbBuscar, tbAjuda, tbSair);
    PanelTitulo = kv::PainelTituloPedido(this, QStringLiteral("MANUTENÇÃO DE NOTAS DE SAÍDA [v26.06.22.01]"));
    pBImportar = new QProgressBar(this);
    pBImportar->setObjectName(QStringLiteral("pBImportar"));
    pBImportar->setGeometry(8, 612, 884, 20);
    pBImportar->setVisible(false);

    // The header, items and NF-e record are opened by nfcod. The linked documents take number,
    // series, partner and company, in the order carrega passes them.
    kv::PreparaLista(QueryNF, DsNF, "QueryNF");
    QueryNF.SQL.SetText(QStringLiteral("select * from nf where nfcod = :0"));
    kv::PreparaLista(QueryNFI, DsNFI, "QueryNFI");
    // Quoted aliases keep the mixed-case names ProDes and ProRef that the grid columns use; the
    // left join keeps items whose product row is missing.
    QueryNFI.SQL.SetText(QStringLiteral("select nfi.*, prodes as \"ProDes\", proref as \"ProRef\" from nfi left join pro "
                                        "on procod = nfiprocod where nfinfcod = :0 order by nfiprocod, nfiuvecod"));
    kv::PreparaLista(QueryNFe, DsNFe, "QueryNFe");
    QueryNFe.SQL.SetText(QStringLiteral("select * from nfe where nfenfcod = :0"));
    kv::PreparaLista(QueryNFOD, DsNFOD, "QueryNFOD");
    QueryNFOD.SQL.SetText(QStringLiteral("select * from nfod where nfodnfnum = :0 and nfodnfserie = :1 and nfodnfparcod "
                                         "= :2 and nfodnfempparcod = :3"));
    // Only these three are saved through cached updates, with the item key made of nfinfcod,
    // product and packaging; the linked documents are read only for the checks.
    for (auto [q, tabela, chaves] : {std::tuple{&QueryNF, "nf", "nfcod"},
                                     std::tuple{&QueryNFI, "nfi", "nfinfcod;nfiprocod;nfiuvecod"},
                                     std::tuple{&QueryNFe, "nfe", "nfenfcod"}}) {
        q->SetCachedUpdates(true);
        q->SetTableName(QString::fromLatin1(tabela));
        q->SetKeyFieldNames(QString::fromLatin1(chaves));
    }
    // Reset on every state change by DsNFStateChange, which allows item editing only while the
    // header is edited.
    DsNFI.AutoEdit = true;
    // Items are corrected, never added or removed.
    QueryNFI.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryNFI.BeforeDelete = [](TDataSet *) { Abort(); };

    auto *cabecalho = new TGroupBox(this, QStringLiteral("Cabeçalho"));
    cabecalho->SetBounds(8, 80, 884, 150);
    DBEditOperacao = kv::CampoNota(cabecalho, &DsNF, "DBEditOperacao", "nfopnfcod", QStringLiteral("Operação"), 8, 36, 60);
    EditOpNFDes = new TEdit(cabecalho);
    EditOpNFDes->SetName(QStringLiteral("EditOpNFDes"));
    EditOpNFDes->SetBounds(72, 36, 260, 22);
    EditOpNFDes->SetReadOnly(true);
    // Number, series and NF-e key are enabled only for emission type "T" (see DsNFStateChange).
    DBEdit3 = mannfsai::editavel(cabecalho, &DsNF, "DBEdit3", "nfnum", QStringLiteral("Número"), 340, 36, 80);
    DBEdit4 = mannfsai::editavel(cabecalho, &DsNF, "DBEdit4", "nfserie", QStringLiteral("Série"), 424, 36, 40);
    DBEditEmissao = mannfsai::editavel(cabecalho, &DsNF, "DBEditEmissao", "nfdtemi", QStringLiteral("Emissão"), 470, 36, 90);
    DBEdit7 = mannfsai::editavel(cabecalho, &DsNF, "DBEdit7", "nfdtsai", QStringLiteral("Saída"), 566, 36, 90);
    DBEditLancamento =
        kv::CampoNota(cabecalho, &DsNF, "DBEditLancamento", "nfcadhorario", QStringLiteral("Lançamento"), 662, 36, 130);
    DBEditHoraSaida = mannfsai::editavel(cabecalho, &DsNF, "DBEditHoraSaida", "nfhrsai", QStringLiteral("Hora Saída"), 798, 36, 78);
    EditForDes = new TEdit(cabecalho);
    EditForDes->SetName(QStringLiteral("EditForDes"));
    EditForDes->SetBounds(8, 80, 320, 22);
    EditForDes->SetReadOnly(true);
    EditCNPJ = new TEdit(cabecalho);
    EditCNPJ->SetName(QStringLiteral("EditCNPJ"));
    EditCNPJ->SetBounds(332, 80, 140, 22);
    EditCNPJ->SetReadOnly(true);
    // VerificaNotaSaida stores the first two characters of the chosen text; carrega selects the
    // first entry only when nfmodelo is "55".
    cbModelo = new TComboBox(cabecalho);
    cbModelo->SetName(QStringLiteral("cbModelo"));
    cbModelo->SetBounds(476, 80, 130, 22);
    cbModelo->SetStyle(csDropDownList);
    cbModelo->SetItems({QStringLiteral("55 - NFe"), QStringLiteral("01 - Formulário")});
    DBEdit28 = mannfsai::editavel(cabecalho, &DsNFe, "DBEdit28", "nfechave", QStringLiteral("Chave"), 610, 80, 266);
    EditT = mannfsai::editavel(cabecalho, &DsNF, "EditT", "nftranspcod", QStringLiteral("Transportadora"), 8, 120, 60);
    bbT = new TButton(cabecalho);
    bbT->SetName(QStringLiteral("bbT"));
    bbT->SetCaption(QStringLiteral("..."));
    bbT->SetBounds(70, 120, 24, 22);
    EditTDes = new TEdit(cabecalho);
    EditTDes->SetName(QStringLiteral("EditTDes"));
    EditTDes->SetBounds(96, 120, 300, 22);
    EditTDes->SetReadOnly(true);
    DBRadioGroup1 = new TDBRadioGroup(cabecalho, QStringLiteral("Tipo Frete"));
    DBRadioGroup1->SetName(QStringLiteral("DBRadioGroup1"));
    DBRadioGroup1->SetBounds(404, 104, 160, 42);
    DBRadioGroup1->SetItems({QStringLiteral("CIF"), QStringLiteral("FOB")});
    // Stored 'C'/'F' as the invoicing run, returns and other outgoing
    // invoices write it and the fiscal files read it; rows this screen saved
    // as '0'/'1' still show their choice.
    DBRadioGroup1->SetValues({QStringLiteral("C"), QStringLiteral("F")});
    DBRadioGroup1->SetOtherValues({QStringLiteral("0"), QStringLiteral("1")});
    DBRadioGroup1->SetDataSource(&DsNF);
    DBRadioGroup1->SetDataField(QStringLiteral("nftipofrete"));
    // Transport code and name linked through the button; both queries only accept forn rows of
    // type "TR".
    new TCriadorLookup(
        EditT, {EditTDes}, bbT,
        ProvedorSQL(QStringLiteral("select pardes from forn join par on forparcod = :0 and fortforcod='TR' and "
                                   "forparcod=parcod"),
                    QStringLiteral("select forparcod as cod,cast(pardes as varchar(254)) as Razao from forn join par on "
                                   "pardes like :0 and fortforcod='TR' and forparcod=parcod order by pardes")));

    auto *observacao = new TGroupBox(this, QStringLiteral("Observação"));
    observacao->SetBounds(8, 234, 884, 70);
    // Not bound to the header: carrega fills it, and the save writes it with its own update only
    // when the text changed.
    Mnfobs = new TMemo(observacao);
    Mnfobs->SetName(QStringLiteral("Mnfobs"));
    Mnfobs->SetBounds(8, 18, 868, 46);

    auto *itens = new TGroupBox(this, QStringLiteral("Itens"));
    itens->SetBounds(8, 308, 884, 170);
    DBGridNFI = new TDBGrid(itens);
    DBGridNFI->SetName(QStringLiteral("DBGridNFI"));
    DBGridNFI->SetAlign(alClient);
    DBGridNFI->SetDataSource(&DsNFI);
    // Columns are added in array order, which keeps the grid index equal to the array index.
    for (const mannfsai::ColunaGrade &c : mannfsai::colunas) {
        TColumn *col = DBGridNFI->AddColumn(QString::fromLatin1(c.campo));
        col->Title()->SetCaption(QString::fromUtf8(c.titulo));
        col->SetReadOnly(c.somenteLeitura);
    }

    auto *imposto = new TGroupBox(this, QStringLiteral("Cálculo do Imposto"));
    imposto->SetBounds(8, 482, 884, 126);
    EditBCICMS = mannfsai::soma(imposto, "EditBCICMS", QStringLiteral("B.Calc. ICMS"), 8, 36);
    EditICMS = mannfsai::soma(imposto, "EditICMS", QStringLiteral("Valor do ICMS"), 124, 36);
    EditBCST = mannfsai::soma(imposto, "EditBCST", QStringLiteral("B.Calc ICMS Subst."), 240, 36);
    EditST = mannfsai::soma(imposto, "EditST", QStringLiteral("Valor do ICMS Subst."), 356, 36);
    EditSeguro = mannfsai::soma(imposto, "EditSeguro", QStringLiteral("Valor do Seguro"), 472, 36);
    EditOutrasDesp = mannfsai::soma(imposto, "EditOutrasDesp", QStringLiteral("Outras Despesas"), 588, 36);
    EditIPI = mannfsai::soma(imposto, "EditIPI", QStringLiteral("Valor Total do IPI"), 704, 36);
    EditDesconto = mannfsai::soma(imposto, "EditDesconto", QStringLiteral("Desconto"), 8, 84);
    EditIsento = mannfsai::soma(imposto, "EditIsento", QStringLiteral("Isento"), 124, 84);
    EditOutros = mannfsai::soma(imposto, "EditOutros", QStringLiteral("Outros"), 240, 84);
    // The products' value is shown without the explicit writable setting that editavel applies.
    DBEditVlPro = kv::CampoNota(imposto, &DsNF, "DBEditVlPro", "nfvlpro", QStringLiteral("Valor dos Produtos"), 356, 84, 110);
    DBEdit2 = mannfsai::editavel(imposto, &DsNF, "DBEdit2", "nfvl", QStringLiteral("Valor Total da Nota :"), 472, 84, 110);
    DBEditVolumes = mannfsai::editavel(imposto, &DsNF, "DBEditVolumes", "nfvol", QStringLiteral("Volumes"), 588, 84, 80);
    DBEdit10 = mannfsai::editavel(imposto, &DsNF, "DBEdit10", "nfvlfrete", QStringLiteral("Valor do Frete"), 672, 84, 110);

    // Fills the privilege flags that DsNFStateChange passes to the toolbar.
    VerificaPrivilegios(m_incluir, m_alterar, m_excluir);

    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    QueryNF.AfterScroll = [this](TDataSet *d) { QueryNFAfterScroll(d); };
    // Opening and scrolling both reload the screen from the current header.
    QueryNF.AfterOpen = [this](TDataSet *d) { QueryNFAfterScroll(d); };
    // A cancel reaches the controls through this call as well.
    QueryNF.AfterCancel = [this](TDataSet *) { DsNFStateChange(&DsNF); };
    DsNF.OnStateChange = [this](TDataSource *s) { DsNFStateChange(s); };
    DBEdit7->OnExit = [this](TObject *s) { DBEdit7Exit(s); };
    DBEdit10->OnExit = [this](TObject *s) { DBEdit10Exit(s); };
    DBEdit2->OnKeyPress = [this](TObject *, QChar &k) { FiltraValor(k, DBEdit2->Text(), false, false); };
    DBGridNFI->OnKeyPress = [this](TObject *s, QChar &k) { DBGridNFIKeyPress(s, k); };
    DBGridNFI->OnColExit = [this](TObject *s) { DBGridNFIColExit(s); };
    // Installed on each open of the items. Changing the rate recomputes the ICMS value as base ×
    // rate / 100, so a base of 200 with a rate of 12 gives 24; changing only the base does not
    // recompute it.
    QueryNFI.AfterOpen = [this](TDataSet *d) {
        d->FieldByName(QStringLiteral("nfialiqicms"))->OnChange = [d](TField *) {
            d->FieldByName(QStringLiteral("nfivlicms"))
                ->SetAsDecimal(d->FieldByName(QStringLiteral("nfibcicms"))->AsDecimal()
                               * d->FieldByName(QStringLiteral("nfialiqicms"))->AsDecimal() / kv::Decimal(100));
        };
    };
    DsNFStateChange(&DsNF);
}

TFormManNFSai::~TFormManNFSai()
{
    // The header's handlers are unhooked so that no event raised while the queries are torn down
    // reaches this form.
    QueryNF.AfterScroll = nullptr;
    QueryNF.AfterOpen = nullptr;
    QueryNF.AfterCancel = nullptr;
    DsNF.OnStateChange = nullptr;
    if (FormManNFSai == this)
        FormManNFSai = nullptr;
}

// The company is formatted into the text, the number is matched with LIKE on its text, and only
// operations of nature "S" are listed, ordered by number.
QString TFormManNFSai::SQLBusca(int empresa)
{
    return QStringLiteral("select nfcod,nfnum,nfserie,nfparcod,pardes as Razao,nfcadhorario,nfvl from nf      join par "
                          "on cast(nfnum as varchar(254)) like :0 and                  nfempparcod = %1 and "
                          "                 parcod      = nfparcod      join opnf on opnfcod    = nfopnfcod and "
                          "                  opnfnat    = 'S' order by nfnum")
        .arg(empresa);
}

// Only the header's state counts; items and the NF-e record follow it.
bool TFormManNFSai::editando() const
{
    return QueryNF.State() == dsEdit || QueryNF.State() == dsInsert;
}

// Parameters are filled by position; ones beyond the list keep their previous values.
void TFormManNFSai::abre(TQuery &consulta, const QVariantList &parametros)
{
    consulta.Close();
    for (int i = 0; i < parametros.size(); ++i)
        consulta.Params[i].SetValue(parametros[i]);
    consulta.Open();
}

// "Yes" saves, and if the header is still being edited afterwards (a question answered No or an
// error) the form stays open. "No" cancels the header. Any other answer keeps the form open.
void TFormManNFSai::FormClose(TObject *, TCloseAction &Action)
{
    if (editando()) {
        const int r = Mensagem(QStringLiteral("Deseja salvar as alterações?"), 2);
        if (r == mrYes) {
            tbGravarClick(this);
            if (editando()) {
                Action = caNone;
                return;
            }
        } else if (r == mrNo) {
            QueryNF.Cancel();
        } else {
            Action = caNone;
            return;
        }
    }
    FechaForm(this, &QueryNF);
    QueryNFI.Close();
    QueryNFe.Close();
    QueryNFOD.Close();
    // Once the queries are closed, the form is freed.
    Action = caFree;
}

void TFormManNFSai::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_F1)
        Application().HelpContext(0);
    else
        TeclaForm(&DsNF, Key, nullptr, this);
}

void TFormManNFSai::tbBuscarClick(TObject *)
{
    // Set just before the search so its list comes in descending order.
    OrdemDecrescente = true;
    Pesquisa(SQLBusca(CodigoEmpresa), &DsNF, DBEdit3, true);
}

void TFormManNFSai::QueryNFAfterScroll(TDataSet *)
{
    // While editing, carrega would close and reopen the detail queries and drop their typed
    // changes.
    if (editando())
        return;
    carrega();
}

void TFormManNFSai::carrega()
{
    const bool registro = QueryNF.Active() && !QueryNF.IsEmpty();
    const int nota = registro ? QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger() : 0;
    // The observation is read only for a header whose number is not null; otherwise it is empty.
    // The saved text is kept so a save can tell whether it changed.
    m_observacao = registro && !QueryNF.FieldByName(QStringLiteral("nfnum"))->IsNull()
                       ? RetornaValor(QStringLiteral("select nfobs from nf where nfcod = :0 "), nota).toString()
                       : QString();
    Mnfobs->SetText(m_observacao);
    // The three selected columns go, in order, to the CNPJ, partner and operation boxes; with no
    // record a null key is passed.
    PreencheControles(QStringLiteral("select (select parcnpjcpf from par where parcod=nfparcod) as cnpj,(select pardes "
                                     "from par where parcod=nfparcod) as pardes,(select Cast(opnfdes||' '||'-'||' "
                                     "'||Cast(opnfsta as varchar(2)) as varchar(254)) from opnf where "
                                     "opnfcod=nfopnfcod) as opnfdes from nf where nfcod = :0 "),
                      registro ? QVariant(nota) : QVariant(), {EditCNPJ, EditForDes, EditOpNFDes});
    // Eleven sums in a fixed order, each item value rounded to cents before summing.
    const QVariantList somas =
        RetornaValor(QStringLiteral("select sum(round(nfibcicms,2)), sum(round(nfivlicms,2)), sum(round(nfibcicmsst,2)), "
                                    "sum(round(nfivlicmsst,2)), sum(round(nfivlfrete,2)), sum(round(nfivlseguro,2)), "
                                    "sum(round(nfivloutrasdesp,2)), sum(round(nfivlipi,2)), sum(round(nfivldesc,2)), "
                                    "sum(round(nfivlisento,2)), sum(round(nfivloutros,2)) from nfi where nfinfcod = :0"),
                     nota)
            .toList();
    // Index 4 is the freight sum, which has no box here because freight is shown by the bound
    // DBEdit10, so it is skipped.
    TEdit *const caixa[] = {EditBCICMS, EditICMS, EditBCST, EditST, nullptr, EditSeguro,
                            EditOutrasDesp, EditIPI, EditDesconto, EditIsento, EditOutros};
    for (int i = 0; i < 11; ++i) {
        if (!caixa[i])
            continue;
        kv::Decimal d;
        kv::Decimal::fromVariant(somas.value(i), &d);
        caixa[i]->SetText(registro ? d.format(u"#,##0.00") : QString());
    }
    cbModelo->SetItemIndex(
        registro && QueryNF.FieldByName(QStringLiteral("nfmodelo"))->AsString().trimmed() == QLatin1String("55") ? 0 : 1);
    // With no record the key 0 is used for the items and the NF-e record.
    abre(QueryNFI, {nota});
    abre(QueryNFe, {nota});
    abre(QueryNFOD, {QueryNF.Active() ? QueryNF.FieldByName(QStringLiteral("nfnum"))->Value() : QVariant(0),
                     QueryNF.Active() ? QueryNF.FieldByName(QStringLiteral("nfserie"))->AsString() : QString(),
                     QueryNF.Active() ? QueryNF.FieldByName(QStringLiteral("nfparcod"))->Value() : QVariant(0),
                     QueryNF.Active() ? QueryNF.FieldByName(QStringLiteral("nfempparcod"))->Value() : QVariant(0)});
    // With no record, the operation loaded earlier and m_tipoOperacao are left as they were.
    if (registro) {
        CarregaOperacao(QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->AsInteger(), OperacaoAtual);
        m_tipoOperacao = OperacaoAtual.tipoOperacao;
    }
}

// Without a header, or when ValidaAlteracaoNotaFiscal refuses, nothing changes.
void TFormManNFSai::tbAlterarClick(TObject *)
{
    if (!QueryNF.Active() || QueryNF.IsEmpty())
        return;
    if (!ValidaAlteracaoNotaFiscal(QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger()))
        return;
    QueryNF.Edit();
    // The NF-e record follows the header; an invoice without one gets an
    // empty record that is written only when a field of it changes.
    if (QueryNFe.IsEmpty())
        QueryNFe.Append();
    else
        QueryNFe.Edit();
    // Refreshes the controls once both header and NF-e record are in their edit state.
    DsNFStateChange(&DsNF);
}

void TFormManNFSai::DsNFStateChange(TDataSource *)
{
    const bool edicao = editando();
    const bool registro = QueryNF.Active() && !QueryNF.IsEmpty();
    kv::HabilitaBarraPadrao(this, edicao, registro, m_incluir, m_alterar, m_excluir);
    cbModelo->SetEnabled(edicao);
    DBRadioGroup1->SetEnabled(edicao);
    bbT->SetEnabled(edicao);
    EditT->SetEnabled(edicao);
    DBGridNFI->SetReadOnly(!edicao);
    DsNFI.AutoEdit = edicao;
    // Number, series and NF-e key can be corrected only on invoices of emission type "T".
    const bool doParceiro = edicao && QueryNF.FieldByName(QStringLiteral("nftipoemissao"))->AsString() == QLatin1String("T");
    DBEdit3->SetEnabled(doParceiro);
    DBEdit4->SetEnabled(doParceiro);
    DBEdit28->SetEnabled(doParceiro);
}

// Only a warning that returns focus to the field; the value stays, and VerificaNotaSaida refuses a
// save with an exit before the emission.
void TFormManNFSai::DBEdit7Exit(TObject *)
{
    if (!editando())
        return;
    TField *emissao = QueryNF.FieldByName(QStringLiteral("nfdtemi"));
    TField *saida = QueryNF.FieldByName(QStringLiteral("nfdtsai"));
    if (kv::SaidaAntesDaEmissao(emissao->AsDateTime(), saida->AsDateTime())) {
        Mensagem(QStringLiteral("A data de saída não pode ser anterior à data de emissão."), 4);
        DBEdit7->SetFocus();
    }
}

// ST, insurance and IPI come from the sums boxes, which carrega filled from the stored items when
// the invoice was loaded.
void TFormManNFSai::DBEdit10Exit(TObject *)
{
    if (!editando())
        return;
    kv::RateiaFreteNotaSaida(&QueryNF, &QueryNFI, mannfsai::decimal(EditST), mannfsai::decimal(EditSeguro), mannfsai::decimal(EditIPI));
}

// tipo 1 gives the query that checks a typed code as :0; any other tipo gives the search list
// filtered with LIKE on :0. Column 8 is limited to the company's tax regime and natures "S"/"A",
// column 9 to codes of 50 and above, and column 10 to outgoing CFOPs of the partner's origin
// letter.
QString TFormManNFSai::SQLColuna(int coluna, int tipo) const
{
    const bool codigo = tipo == 1;
    switch (coluna) {
    case 7:
        return codigo ? QStringLiteral("select cstcod from cst where cstcod=:0")
                      : QStringLiteral("select cstcod as CST,csttributacao AS DESCRICAO,cstorigem AS ORIGEM from cst "
                                       "where cast(cstorigem as varchar(254)) like :0 order by csttributacao;");
    case 8: {
        const QString base = QStringLiteral(" from cstpiscofins join regtrib on regtribcod = cstpiscofins_regtribcod "
                                            "join emp on empregtribcod = regtribcod and empparcod = %1 ")
                                 .arg(CodigoEmpresa);
        return codigo ? QStringLiteral("select cstpiscofins_cod") + base
                            + QStringLiteral("where cstpiscofins_cod = :0 and cstpiscofins_nat in ('S','A') ")
                      : QStringLiteral("select cstpiscofins_cod as CST,cstpiscofins_descricao as DESCRICAO") + base
                            + QStringLiteral("where cstpiscofins_descricao like :0 and cstpiscofins_nat in ('S','A') "
                                             "order by cstpiscofins_descricao;");
    }
    case 9:
        return codigo ? QStringLiteral("select cst_ipicod from cst_ipi where cst_ipicod=:0 and cast(cst_ipicod as integer) "
                                       ">= 50 ")
                      : QStringLiteral("select cst_ipicod as CST,cst_ipides AS DESCRICAO  from cst_ipi where cst_ipides "
                                       "like :0 and cast(cst_ipicod as integer) >= 50 order by cst_ipides;");
    case 10: {
        // For example, a partner in the company's state gives "E", so only CFOPs with cfoporig "E"
        // are offered.
        const QString origem = kv::LetraOrigemCFOP(QueryNF.FieldByName(QStringLiteral("nfparcod"))->AsInteger(),
                                                   CodigoEmpresa);
        return codigo ? QStringLiteral("select cfopcod from cfop where cfopcod = :0 and cfopnat = 'S' and cfoporig = '%1'")
                            .arg(origem)
                      : QStringLiteral("select cfopcod, cast(cfopdes as varchar(200)) as cfopdes from cfop where "
                                       "cast(cfopcod as varchar(254)) like :0 and cfopnat = 'S' and cfoporig = '%1' "
                                       "order by cfopcod")
                            .arg(origem);
    }
    case 28:
        return codigo ? QStringLiteral("select ben_id from beneficios where ben_id=:0  ")
                      : QStringLiteral("select ben_id as Cod,ben_des AS DESCRICAO  from beneficios where ben_des like :0 "
                                       "order by ben_des;");
    default:
        return {};
    }
}

void TFormManNFSai::DBGridNFIKeyPress(TObject *, QChar &Key)
{
    // Enter is always passed to the grid's own handling, even outside editing.
    if (Key == QLatin1Char('\r')) {
        EnterGrade(DBGridNFI, Key);
        return;
    }
    if (!editando() || Key != QLatin1Char(' '))
        return;
    const QString sql = SQLColuna(DBGridNFI->SelectedIndex(), 2);
    if (sql.isEmpty())
        return;
    // The space is consumed so it is not typed into the cell when the search opens.
    Key = QChar();
    LocalizaGrade(DBGridNFI, {}, sql, false, false);
}

void TFormManNFSai::DBGridNFIColExit(TObject *)
{
    // Only the code columns 7 to 10 are checked, and only when the cell differs from its stored
    // value; an empty CST IPI is accepted.
    if (!editando() || !QueryNFI.Active() || QueryNFI.IsEmpty())
        return;
    const int coluna = DBGridNFI->SelectedIndex();
    if (coluna != 7 && coluna != 8 && coluna != 9 && coluna != 10)
        return;
    // The field is found through the array index, so the grid column order must match the array.
    TField *campo = QueryNFI.FieldByName(QString::fromLatin1(mannfsai::colunas[coluna].campo));
    if (campo->AsString() == campo->OldValue().toString())
        return;
    if (coluna == 9 && campo->AsString().trimmed().isEmpty())
        return;
    ValidaCodigoGrade(DBGridNFI, {}, SQLColuna(coluna, 1), SQLColuna(coluna, 2), false);
}

// Returns whether an NF-e row was posted into the cache.
bool TFormManNFSai::gravaNFe()
{
    if (QueryNFe.State() != dsInsert && QueryNFe.State() != dsEdit)
        return false;
    const bool nova = QueryNFe.State() == dsInsert;
    // A new record with an empty key is cancelled, so no keyless row is written.
    if (nova && QueryNFe.FieldByName(QStringLiteral("nfechave"))->AsString().trimmed().isEmpty()) {
        // Nothing typed into the new record: no empty, keyless row.
        QueryNFe.Cancel();
        return false;
    }
    const QDateTime agora = DataHoraServidor();
    if (nova) {
        for (auto [nfe, nf] : {std::pair{"nfenfcod", "nfcod"}, std::pair{"nfenfempparcod", "nfempparcod"},
                               std::pair{"nfenfparcod", "nfparcod"}})
            QueryNFe.FieldByName(QString::fromLatin1(nfe))
                ->SetAsInteger(QueryNF.FieldByName(QString::fromLatin1(nf))->AsInteger());
        QueryNFe.FieldByName(QStringLiteral("nfecadusuparcod"))->SetAsInteger(CodigoUsuario);
        QueryNFe.FieldByName(QStringLiteral("nfecadhorario"))->SetAsDateTime(agora);
    } else {
        QueryNFe.FieldByName(QStringLiteral("nfealtusuparcod"))->SetAsInteger(CodigoUsuario);
        QueryNFe.FieldByName(QStringLiteral("nfealthorario"))->SetAsDateTime(agora);
    }
    // Number and series are copied on every save, so a renumbered invoice carries them into its
    // NF-e record.
    QueryNFe.FieldByName(QStringLiteral("nfenfnum"))->SetAsInteger(QueryNF.FieldByName(QStringLiteral("nfnum"))->AsInteger());
    QueryNFe.FieldByName(QStringLiteral("nfenfserie"))->SetAsString(QueryNF.FieldByName(QStringLiteral("nfserie"))->AsString());
    QueryNFe.Post();
    return true;
}

void TFormManNFSai::tbGravarClick(TObject *)
{
    if (!editando())
        return;
    pBImportar->setVisible(true);
    // The destructor hides the bar on every way out, exceptions included.
    struct Esconde {
        QProgressBar *barra;
        ~Esconde() { barra->setVisible(false); }
    } esconde{pBImportar};
    TField *numero = QueryNF.FieldByName(QStringLiteral("nfnum"));
    TField *serie = QueryNF.FieldByName(QStringLiteral("nfserie"));
    // Compared as text with the stored values before anything is posted.
    const bool numeroMudou = numero->AsString() != numero->OldValue().toString()
                             || serie->AsString() != serie->OldValue().toString();
    // A save that does not go through gives the invoice back as typed,
    // still being edited.
    kv::TelaDigitada digitada(this, {&QueryNF, &QueryNFI, &QueryNFe, &QueryNFOD});
    try {
        // An item still in edit is posted first so the checks' loop sees its typed values.
        if (QueryNFI.State() == dsEdit)
            QueryNFI.Post();
        // A question answered No or a failed total leaves the header in edit, without restoring
        // anything.
        if (!kv::VerificaNotaSaida(&QueryNF, &QueryNFI, &QueryNFOD, m_tipoOperacao, cbModelo->Text(), numeroMudou))
            return;
        QueryNF.Post();
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        digitada.Restaura();
        Mensagem(e.Message(), 4);
        return;
    }
    TControleTransacao::IniciarTransacao(this);
    try {
        // Another workstation may have transmitted or cancelled the invoice
        // since "Alterar": the rule is asked again under its row lock.
        kv::TravaNotaFiscalAberta(QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger());
        // Every item takes the new number and series, posted into the cache before the apply.
        if (numeroMudou) {
            for (QueryNFI.First(); !QueryNFI.Eof(); QueryNFI.Next()) {
                QueryNFI.Edit();
                QueryNFI.FieldByName(QStringLiteral("nfinfnum"))->SetAsInteger(numero->AsInteger());
                QueryNFI.FieldByName(QStringLiteral("nfinfserie"))->SetAsString(serie->AsString());
                QueryNFI.Post();
            }
        }
        // Its result is not needed: an NF-e row exists to apply only if one was posted.
        gravaNFe();
        // Header first, then items, then the NF-e record, all inside the transaction.
        QueryNF.ApplyUpdates();
        QueryNFI.ApplyUpdates();
        QueryNFe.ApplyUpdates();
        // The observation is written by its own update, and only when the text differs from what
        // carrega read.
        if (Mnfobs->Text() != m_observacao)
            ExecutaSQL(QStringLiteral("update nf set nfobs = :0 where nfcod = :1"),
                       QVariantList{Mnfobs->Text(), QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger()});
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const EAbort &) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    } catch (const Exception &e) {
        TControleTransacao::DesfazerTransacao(this);
        digitada.Restaura();
        Mensagem(e.Message(), 4);
        return;
    }
    // Caches are committed only after the transaction is confirmed; the screen then reloads from
    // the database and leaves edit mode.
    QueryNF.CommitUpdates();
    QueryNFI.CommitUpdates();
    QueryNFe.CommitUpdates();
    digitada.Gravada();
    m_observacao = Mnfobs->Text();
    carrega();
    DsNFStateChange(&DsNF);
}
