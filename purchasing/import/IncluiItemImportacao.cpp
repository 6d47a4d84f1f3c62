/*
 * A dialog that adds one imported product to a document's items, with the kv helpers that turn a
 * typed code into a product and packaging the supplier sells to the company. Leaving the code
 * field resolves the code, first by the column the mode button names, then through a search dialog
 * or the full listing. The form then checks the document's item dataset for the same product and
 * either loads that row's fields or fills the packaging and suggests CFOP and CST from earlier
 * entry invoices. The code remembered on entering the field is shared with the change handler
 * through a pointer. OK sets Confirmado only after every field passes its check.
 */
#include "purchasing/import/IncluiItemImportacao.h"

#include "core/CodigoDigitado.h"
#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoInterface.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/ConsultasEntrada.h"
#include "purchasing/import/RegrasNFImportacao.h"

#include <QDate>
#include <QVariantList>

namespace incluiitemimportacao {

// Every edit is 21 pixels high; a read-only one gets the info-background colour and is left out of
// the Tab order, so it serves only for display.
TEdit *edit(QWidget *pai, const char *nome, int x, int y, int largura, bool somenteLeitura = false)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 21);
    if (somenteLeitura) {
        e->SetReadOnly(true);
        e->SetColor(clInfoBk);
        e->SetTabStop(false);
    }
    return e;
}

// Labels have a fixed 120 by 14 size, and the caption is read as UTF-8 so accented captions keep
// their letters.
void rotulo(QWidget *pai, const char *texto, int x, int y)
{
    auto *l = new TLabel(pai);
    l->SetCaption(QString::fromUtf8(texto));
    l->SetBounds(x, y, 120, 14);
}

TBitBtn *botao(QWidget *pai, const char *nome, const char *legenda, int x, int y, int largura)
{
    auto *b = new TBitBtn(pai, QString::fromUtf8(legenda));
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(x, y, largura, 22);
    return b;
}

// The join of a product statement that keeps it to the packagings for entry
// of the supplier's products stocked by the company (":1" the company, ":2"
// the supplier).
const char *const kProdutosFornecedor =
    "from pro join marcas on marcascod = promarcascod join uve on uveprocod = procod and uvedispentr = 'S' join est "
    "on estprocod = procod and estempparcod = :1 join fpe on fpeprocod = procod and fpeempparcod = estempparcod and "
    "fpeforparcod = :2 ";

} // namespace incluiitemimportacao

namespace kv {

// Gives nothing for a product or packaging code of zero or less, and nothing when the query
// returns no row. The supplier table is left-joined, so a product the supplier does not carry
// still returns a row, with the multiplier read from the missing fpe columns.
std::optional<InfoProdutoImportacao> RetornarInfoProduto(int produto, int embalagem, int empresa, int fornecedor)
{
    if (produto <= 0 || embalagem <= 0)
        return std::nullopt;
    const auto q = AbreConsulta(QStringLiteral("Select uvecod,uvedes,uveun,uvemult,fpemult,prodes,proref from pro join "
                                               "uve on uveprocod = procod left join fpe on fpeprocod = uveprocod and "
                                               "fpeempparcod = :0 and fpeforparcod = :1 where procod = :2 and uvecod "
                                               "= :3"),
                                QVariantList{empresa, fornecedor, produto, embalagem});
    if (q->IsEmpty())
        return std::nullopt;
    return InfoProdutoImportacao{produto,
                                 embalagem,
                                 TextoCampo(*q, "prodes"),
                                 TextoCampo(*q, "proref"),
                                 TextoCampo(*q, "uvedes"),
                                 TextoCampo(*q, "uveun"),
                                 DecimalCampo(*q, "fpemult")};
}

// Only the column compared comes from the mode caption, and it is one of three fixed names: "Ref."
// picks the reference, "C.B." the barcode, and any other caption the product code as text. The
// typed code is always a bound value.
ResolucaoProduto ResolveProdutoImportacao(const QString &modo, const QString &codigo, int empresa, int fornecedor)
{
    using namespace incluiitemimportacao;
    const QString comparada = modo == QLatin1String("Ref.")   ? QStringLiteral("proref")
                              : modo == QLatin1String("C.B.") ? QStringLiteral("uvecodbar")
                                                              : QStringLiteral("cast(procod as text)");
    // Bound by position: each value once, in the order the statement names
    // it.
    const auto q = AbreConsulta(
        QStringLiteral("with p as (select cast(:0 as text) as txt, cast(:1 as integer) as emp, cast(:2 as integer) "
                       "as forn) select procod, prodes, min(uvecod) as uvecod, count(*) as qtde from p join pro on "
                       "true join marcas on marcascod = promarcascod join uve on uveprocod = procod and uvedispentr "
                       "= 'S' join est on estprocod = procod and estempparcod = p.emp join fpe on fpeprocod = procod "
                       "and fpeempparcod = p.emp and fpeforparcod = p.forn where ")
            + comparada + QStringLiteral(" = p.txt group by procod, prodes order by procod limit 1"),
        QVariantList{codigo, empresa, fornecedor});
    // An empty result, like a row with product 0, leaves achado false, and the caller then opens
    // the full listing. The query is ordered by product code with limit 1, so when several
    // products match, only the lowest code is taken.
    ResolucaoProduto r;
    if (q->IsEmpty() || InteiroCampo(*q, "procod") == 0)
        return r;
    r.achado = true;
    ProdutoEscolhido p;
    p.produto = TextoCampo(*q, "procod");
    p.prodes = TextoCampo(*q, "prodes");
    // Exactly one matching row means the packaging is taken without asking. For example, product
    // 15 with only packaging 3 gives the choice {15, 3, description}.
    if (InteiroCampo(*q, "qtde") == 1) {
        p.embalagem = TextoCampo(*q, "uvecod");
        r.escolha = p;
        return r;
    }
    // With several rows, the search dialog lists that product's packagings. The company and
    // supplier fill :1 and :2 of the shared join, and the product fills :3. If the dialog is
    // cancelled, the result stays found but without a choice, so the full listing is not opened.
    QStringList linha;
    if (!EscolheLinhaBuscaParametros(QStringLiteral("select procod as Código, uvecod as Embalagem, prodes "
                                                    "as Descricao, uvedes as EmbDes, "
                                                    "uveun as UN, uvemult as Mult, proref as Referência, "
                                                    "uvecodbar as Código_Barras ")
                                         + QString::fromLatin1(kProdutosFornecedor)
                                         + QStringLiteral("where cast(prodes as varchar(254)) like :0 and "
                                                          "procod = :3 order by prodes "),
                                     {empresa, fornecedor, p.produto.toInt()}, linha))
        return r;
    // The row's columns are taken in the order of the select: code, packaging, description,
    // packaging description, unit, multiplier and reference.
    r.escolha = ProdutoEscolhido{linha.value(0), linha.value(1), linha.value(2), linha.value(3),
                                 linha.value(4), linha.value(5), linha.value(6)};
    return r;
}

// Only the code, the packaging and the combined "description packaging-description" text are
// carried. The unit, multiplier and reference stay empty until PreencherEmbalagem fills them.
// Cancelling gives nothing.
std::optional<ProdutoEscolhido> ListaProdutosImportacao(int empresa, int fornecedor)
{
    using namespace incluiitemimportacao;
    QStringList linha;
    if (!EscolheLinhaBuscaParametros(QStringLiteral("select procod as Código, uvecod as Embalagem, "
                                                    "cast(prodes||' '||uvedes as varchar(254)) "
                                                    "as Descrição, proref as ref, uveun as UN, uvemult as "
                                                    "Mult, proncm as NCM, fpecodproforn "
                                                    "as Cod_Fornecedor, uvecodbar as Cod_Barras ")
                                         + QString::fromLatin1(kProdutosFornecedor)
                                         + QStringLiteral("where cast(prodes||' '||uvedes as varchar(254)) "
                                                          "like :0 order by Descrição"),
                                     {empresa, fornecedor}, linha))
        return std::nullopt;
    ProdutoEscolhido p;
    p.produto = linha.value(0);
    p.embalagem = linha.value(1);
    p.prodes = linha.value(2);
    return p;
}

// Empty values are skipped, so a choice from the full listing leaves the unit, multiplier and
// reference fields as they were instead of blanking them.
void MostraProdutoImportacao(const CamposProdutoImportacao &c, const ProdutoEscolhido &p)
{
    const std::pair<TEdit *, QString> campos[] = {
        {c.codigo, p.produto}, {c.embalagem, p.embalagem}, {c.descricao, p.prodes}, {c.uvedes, p.uvedes},
        {c.un, p.uveun},       {c.mult, p.mult},           {c.ref, p.proref}};
    for (const auto &[edit, texto] : campos)
        if (!texto.isEmpty())
            edit->SetText(texto);
}

// Does nothing and returns false while PesquisaAberta is set. The code is compared without leading
// zeros, so "007" is product 7.
bool ValidarProdutoImportacao(const CamposProdutoImportacao &c, int empresa, int fornecedor)
{
    if (PesquisaAberta)
        return false;
    const QString codigo = TiraZerosEsquerda(c.codigo->Text().trimmed());
    // An empty code clears every field that depends on it.
    if (codigo.isEmpty()) {
        for (TEdit *e : {c.embalagem, c.descricao, c.uvedes, c.un, c.mult, c.ref})
            e->Clear();
        return false;
    }
    // When a packaging is already filled in, only the description is looked up. The pair is not
    // checked against the supplier, and the result is true whatever the query returns.
    if (!c.embalagem->Text().trimmed().isEmpty()) {
        c.descricao->SetText(RetornaValor(QStringLiteral("select prodes from pro      join marcas on "
                                                         "marcascod=promarcascod      join uve    on uveprocod = "
                                                         "procod where uvecod = :0 and       procod = :1"),
                                          QVariantList{c.embalagem->Text().trimmed().toInt(), codigo.toInt()})
                                 .toString()
                                 .trimmed());
        return true;
    }
    // Only a code that was not found opens the full listing. A found product whose packaging
    // dialog was cancelled shows nothing.
    const ResolucaoProduto r = ResolveProdutoImportacao(c.modo->Caption(), codigo, empresa, fornecedor);
    std::optional<ProdutoEscolhido> escolha = r.escolha;
    if (!r.achado)
        escolha = ListaProdutosImportacao(empresa, fornecedor);
    if (escolha)
        MostraProdutoImportacao(c, *escolha);
    return escolha.has_value();
}

void LigaCampoProdutoImportacao(const CamposProdutoImportacao &c, TBitBtn *seta, const QString *lembrado,
                                std::function<void()> busca)
{
    // Reads the remembered code through the pointer at each keystroke, so the pointed-to string
    // must outlive the field. Typing away from that code clears the description and packaging,
    // which forces the exit handler to resolve the code again.
    c.codigo->OnChange = [c, lembrado](TObject *) {
        if (TiraZerosEsquerda(c.codigo->Text().trimmed()) != *lembrado) {
            c.descricao->Clear();
            c.embalagem->Clear();
        }
    };
    // A space is swallowed and opens the listing instead. In "Pro." mode only digits reach the
    // field.
    c.codigo->OnKeyPress = [c, busca](TObject *, QChar &tecla) {
        if (tecla == QLatin1Char(' ')) {
            tecla = QChar();
            busca();
        } else if (c.modo->Caption() == QLatin1String("Pro."))
            SoNumero(tecla);
    };
    // Each click moves the mode from Pro. to Ref. to C.B. and back to Pro.; any other caption goes
    // to Pro.
    seta->OnClick = [modo = c.modo](TObject *) {
        const QString atual = modo->Caption();
        modo->SetCaption(atual == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
                         : atual == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                                          : QStringLiteral("Pro."));
    };
}

// The 27 state codes, built once. Their order is the combo's index order, and mostraItemExistente
// maps a stored code back to an index by searching this list.
const QStringList &UFsDesembaraco()
{
    static const QStringList ufs = QStringLiteral("AC AL AP AM BA CE DF ES GO MA MT MS MG PR PB PA PE PI RJ RN RS "
                                                  "RO RR SC SE SP TO")
                                       .split(QLatin1Char(' '));
    return ufs;
}

} // namespace kv

TFormIncluiItemImportacao::TFormIncluiItemImportacao(const kv::DocumentoItemImportacao &documento, TColor corCabecalho,
                                                     QWidget *parent)
    : TForm(parent), Documento(documento)
{
    using namespace incluiitemimportacao;
    SetCaption(QStringLiteral("Incluir Item Importado"));
    SetKeyPreview(true);
    resize(560, 330);
    // PreencherEmbalagem reads packaging data through this member, which is bound here to the
    // document's company and supplier.
    InfoProduto = [this](int produto, int embalagem) {
        return kv::RetornarInfoProduto(produto, embalagem, Documento.empresa, Documento.fornecedor);
    };

    Panel2 = new TPanel(this, QStringLiteral("INCLUIR ITEM IMPORTADO [v17.06.06.01]"));
    Panel2->SetName(QStringLiteral("Panel2"));
    Panel2->SetBounds(0, 0, 560, 30);
    Panel2->SetColor(corCabecalho);

    rotulo(this, "Produto", 8, 36);
    EditProCod = edit(this, "EditProCod", 8, 52, 80);
    bbPro = new TSpeedButton(this, QStringLiteral("Pro."));
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetBounds(90, 52, 36, 22);
    bbPro->SetHint(QStringLiteral("Listagem de Produtos"));
    bbseta = botao(this, "bbseta", ">", 128, 52, 20);
    bbseta->SetHint(QStringLiteral("Listagem de Produtos"));
    EditProDes = edit(this, "EditProDes", 152, 52, 240, true);
    EditUveDes = edit(this, "EditUveDes", 396, 52, 110, true);
    EditUN = edit(this, "EditUN", 510, 52, 40, true);
    // The packaging code and the reference live in hidden zero-size edits. They are still part of
    // campos() and of the OK checks.
    EditUveCod = edit(this, "EditUveCod", 0, 0, 0);
    EditUveCod->SetVisible(false);
    EditProRef = edit(this, "EditProRef", 0, 0, 0);
    EditProRef->SetVisible(false);

    rotulo(this, "Mult.", 8, 80);
    EditMult = edit(this, "EditMult", 8, 96, 60);
    EditMult->SetText(QStringLiteral("1"));
    rotulo(this, "CFOP", 76, 80);
    EditCFOP = edit(this, "EditCFOP", 76, 96, 50);
    EditCFOP->SetMaxLength(4);
    bbCFOP = botao(this, "bbCFOP", "...", 128, 96, 22);
    rotulo(this, "CST ICMS", 160, 80);
    EditCST = edit(this, "EditCST", 160, 96, 40);
    EditCST->SetMaxLength(3);
    bbCST = botao(this, "bbCST", "...", 202, 96, 22);
    rotulo(this, "CST IPI", 236, 80);
    EditCSTIPI = edit(this, "EditCSTIPI", 236, 96, 40);
    EditCSTIPI->SetMaxLength(3);
    bbCSTIPI = botao(this, "bbCSTIPI", "...", 278, 96, 22);
    rotulo(this, "CST Pis/Cofins", 312, 80);
    EditCSTPisCofins = edit(this, "EditCSTPisCofins", 312, 96, 40);
    EditCSTPisCofins->SetMaxLength(3);
    bbCSTPisCofins = botao(this, "bbCSTPisCofins", "...", 354, 96, 22);
    for (TBitBtn *b : {bbCFOP, bbCST, bbCSTIPI, bbCSTPisCofins}) {
        b->SetHint(QStringLiteral("Listagem de Pedidos de Compra"));
        b->SetTabStop(false);
    }

    gbDeclaracao = new TGroupBox(this, QStringLiteral("Declaração de Importação"));
    gbDeclaracao->SetName(QStringLiteral("gbDeclaracao"));
    gbDeclaracao->SetBounds(8, 128, 544, 140);
    rotulo(gbDeclaracao, "Cod. Export.", 8, 18);
    EditDICodExport = edit(gbDeclaracao, "EditDICodExport", 8, 34, 120);
    dbDesembaraco = new TGroupBox(gbDeclaracao, QStringLiteral("Desembaraço Aduaneiro"));
    dbDesembaraco->SetName(QStringLiteral("dbDesembaraco"));
    dbDesembaraco->SetBounds(8, 62, 528, 70);
    rotulo(dbDesembaraco, "UF", 8, 18);
    cbDIUF = new TComboBox(dbDesembaraco);
    cbDIUF->SetName(QStringLiteral("cbDIUF"));
    cbDIUF->SetStyle(csDropDownList);
    cbDIUF->SetItems(kv::UFsDesembaraco());
    // The first state is preselected, so the combo's index drops below zero only when an existing
    // item's stored state is not in the list.
    cbDIUF->SetItemIndex(0);
    cbDIUF->SetBounds(8, 34, 60, 21);
    rotulo(dbDesembaraco, "Local", 76, 18);
    EditDILocal = edit(dbDesembaraco, "EditDILocal", 76, 34, 300);
    rotulo(dbDesembaraco, "Data", 384, 18);
    EditDIDtDesemb = new TMaskEdit(dbDesembaraco);
    EditDIDtDesemb->SetName(QStringLiteral("EditDIDtDesemb"));
    // The mask keeps its literals in the text, so the text carries the slashes that the dd/MM/yyyy
    // parse at OK needs.
    EditDIDtDesemb->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    EditDIDtDesemb->SetBounds(384, 34, 90, 21);

    bbImprExtPro = botao(this, "bbImprExtPro", "&OK", 380, 290, 80);
    bbCancelar = botao(this, "bbCancelar", "&Cancelar", 466, 290, 80);

    // The four code fields check a typed code and list their table; the
    // CFOP is offered only of the origin the supplier's state gives.
    const auto provedor = [this](kv::LookupEntrada campo) {
        // The SQL is rebuilt on every lookup from the document's company and supplier. For CFOP,
        // it also uses the first character of the origin derived from the supplier's state at that
        // moment.
        return [this, campo](QObject *, quint8 tipo, QString &sql) {
            kv::ContextoLookupEntrada ctx;
            ctx.empresa = Documento.empresa;
            ctx.parceiro = Documento.fornecedor;
            if (campo == kv::LookupEntrada::CFOP)
                ctx.origemCFOP = OrigemCFOP().at(0);
            sql = kv::SQLLookupEntrada(campo, tipo, ctx);
        };
    };
    new TCriadorLookup(EditCST, {}, bbCST, provedor(kv::LookupEntrada::CST));
    new TCriadorLookup(EditCFOP, {}, bbCFOP, provedor(kv::LookupEntrada::CFOP));
    new TCriadorLookup(EditCSTIPI, {}, bbCSTIPI, provedor(kv::LookupEntrada::CSTIPI));
    new TCriadorLookup(EditCSTPisCofins, {}, bbCSTPisCofins, provedor(kv::LookupEntrada::CSTPisCofins));

    // OnEnter must take its snapshot before the change handler below compares against
    // m_codigoEntrada. The space key in that handler runs the same listing as the Pro. button.
    EditProCod->OnEnter = [this](TObject *s) { EditProCodEnter(s); };
    EditProCod->OnExit = [this](TObject *s) { EditProCodExit(s); };
    kv::LigaCampoProdutoImportacao(campos(), bbseta, &m_codigoEntrada, [this] { bbProClick(bbPro); });
    bbPro->OnClick = [this](TObject *s) { bbProClick(s); };
    bbImprExtPro->OnClick = [this](TObject *s) { bbImprExtProClick(s); };
    bbCancelar->OnClick = [this](TObject *s) { bbCancelarClick(s); };
    for (QWidget *w : std::initializer_list<QWidget *>{EditDICodExport, EditDILocal, EditDIDtDesemb, EditMult})
        (new TCompCtrl(w))->AceitarMaiusculasSemAcento();
    // Esc closes without setting Confirmado.
    OnKeyDown = [this](TObject *, quint16 &tecla, TShiftState) {
        if (tecla == VK_ESCAPE)
            Close();
    };
}

TFormIncluiItemImportacao::~TFormIncluiItemImportacao() = default;

QString TFormIncluiItemImportacao::coluna(const char *sufixo) const
{
    return Documento.prefixo + QString::fromLatin1(sufixo);
}

QString TFormIncluiItemImportacao::OrigemCFOP() const
{
    return kv::OrigemCFOPImportacao(Documento.fornecedor, Documento.empresa);
}

// Snapshots the code (without leading zeros), description and packaging, so an exit with the same
// code can put them back.
void TFormIncluiItemImportacao::EditProCodEnter(TObject *)
{
    m_codigoEntrada = TiraZerosEsquerda(EditProCod->Text().trimmed());
    m_desEntrada = EditProDes->Text();
    m_uveEntrada = EditUveCod->Text();
}

void TFormIncluiItemImportacao::EditProCodExit(TObject *Sender)
{
    SaiCampo(Sender);
    const QString digitado = TiraZerosEsquerda(EditProCod->Text().trimmed());
    // Typing away and back to the same code has already cleared the description and packaging
    // through OnChange, so they are restored rather than resolved again.
    if (digitado == m_codigoEntrada) {
        EditProDes->SetText(m_desEntrada);
        EditUveCod->SetText(m_uveEntrada);
        return;
    }
    try {
        TDataSet *itens = Documento.itens;
        // The bookmark is taken before validation so the item cursor can return there if the
        // existing row is not to be changed.
        const TBookmark marca = itens ? itens->GetBookmark() : TBookmark();
        if (!ValidarProduto())
            return;
        m_codigoEntrada = EditProCod->Text().trimmed();
        // Locate moves the shared item dataset's cursor onto the existing row, and
        // mostraItemExistente reads from that row.
        if (itens && itens->Active() && itens->Locate(coluna("procod"), EditProCod->Text().trimmed().toInt(), {})) {
            PreencherEmbalagem();
            // Depending on the answer, either the existing row's tax and clearance fields are
            // loaded, or the product fields are cleared, the remembered code is emptied and the
            // cursor goes back to the bookmark.
            if (Mensagem(QStringLiteral("produto já inserido, deseja alterar?"), 16) == 6)
                mostraItemExistente();
            else {
                for (TEdit *e : {EditProCod, EditProDes, EditProRef, EditMult})
                    e->Clear();
                m_codigoEntrada.clear();
                if (marca && itens->BookmarkValid(marca))
                    itens->GotoBookmark(marca);
            }
            return;
        }
        PreencherEmbalagem();
        SugerirTributacao();
    } catch (const Exception &e) {
        EditProCod->SetFocus();
        Mensagem(e.message(), 4);
    }
}

// Reads the current row of the item dataset, so it relies on the Locate just made. Each column
// name is the document's prefix plus the suffix.
void TFormIncluiItemImportacao::mostraItemExistente()
{
    const TDataSet &i = *Documento.itens;
    const auto texto = [&](const char *c) { return i.FieldByName(coluna(c))->AsString().trimmed(); };
    EditCST->SetText(texto("cstcod"));
    EditCFOP->SetText(texto("cfopcod"));
    EditCSTIPI->SetText(texto("cstipicod"));
    EditCSTPisCofins->SetText(texto("cstpiscofinscod"));
    EditDICodExport->SetText(texto("impcodexportador"));
    // A stored state missing from the list gives index -1, which leaves the combo empty, and OK
    // then asks for the state.
    cbDIUF->SetItemIndex(kv::UFsDesembaraco().indexOf(texto("impufdesembaraco")));
    EditDILocal->SetText(texto("implocaldesembaraco"));
    const TField *data = i.FieldByName(coluna("impdtdesembaraco"));
    // A null date shows an empty mask.
    EditDIDtDesemb->SetText(data->IsNull() ? QString()
                                           : data->AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
}

bool TFormIncluiItemImportacao::ValidarProduto()
{
    return kv::ValidarProdutoImportacao(campos(), Documento.empresa, Documento.fornecedor);
}

// The order must match the fields of CamposProdutoImportacao: code, packaging, description,
// packaging description, unit, multiplier, reference, then the mode button.
kv::CamposProdutoImportacao TFormIncluiItemImportacao::campos() const
{
    return {EditProCod, EditUveCod, EditProDes, EditUveDes, EditUN, EditMult, EditProRef, bbPro};
}

void TFormIncluiItemImportacao::bbProClick(TObject *)
{
    try {
        if (const auto escolha = kv::ListaProdutosImportacao(Documento.empresa, Documento.fornecedor)) {
            kv::MostraProdutoImportacao(campos(), *escolha);
            // Clearing the remembered code makes the exit handler treat the choice as new. Since
            // the packaging is now filled, validation only looks up the description and then runs
            // the duplicate check, the packaging fill and the tax suggestion.
            m_codigoEntrada.clear();
            EditProCodExit(EditProCod);
            EditMult->SetFocus();
        }
    } catch (const Exception &e) {
        EditProCod->SetFocus();
        Mensagem(e.message(), 4);
    }
}

void TFormIncluiItemImportacao::PreencherEmbalagem()
{
    // With no matching product and packaging, the fields are left untouched.
    const auto info = InfoProduto(EditProCod->Text().trimmed().toInt(), EditUveCod->Text().trimmed().toInt());
    if (!info)
        return;
    EditUveDes->SetText(info->uvedes);
    EditUN->SetText(info->uveun);
    EditMult->SetText(info->mult.format(u"#0.####"));
    EditProRef->SetText(info->proref);
}

void TFormIncluiItemImportacao::SugerirTributacao()
{
    if (EditProCod->Text().trimmed().isEmpty() || EditUveCod->Text().trimmed().isEmpty())
        return;
    // Takes the newest entry invoice, by issue date and excluding status 'EX', with the document's
    // operation status and type, the same product, packaging, supplier and company. Without one,
    // CFOP and CST stay as typed.
    const auto q = AbreConsulta(QStringLiteral("select distinct nficfopcod, nficstcod, nfdtemi from nf "
                                               "join nfi on nfinfcod = nfcod join opnf "
                                               "on nfopnfcod = opnfcod and opnfnat = 'E' and nfsta <> "
                                               "'EX' and opnfcv = 'S' where opnfsta = "
                                               ":0 and opnftopnfcod = :1 and nfiprocod = :2 and "
                                               "nfiuvecod = :3 and nfparcod = :4 and "
                                               "nfempparcod = :5 order by nfdtemi desc limit 1"),
                                QVariantList{Documento.statusOperacao, Documento.tipoOperacao,
                                             EditProCod->Text().trimmed().toInt(), EditUveCod->Text().trimmed().toInt(),
                                             Documento.fornecedor, Documento.empresa});
    if (q->IsEmpty())
        return;
    EditCFOP->SetText(kv::TextoCampo(*q, "nficfopcod"));
    EditCST->SetText(kv::TextoCampo(*q, "nficstcod"));
}

void TFormIncluiItemImportacao::bbImprExtProClick(TObject *)
{
    // The checks run in on-screen order, so the first field that fails receives focus through
    // TratarExcecaoEdit, and nothing is confirmed.
    try {
        // A code is one whole number: "1,2" is a number above zero, and was
        // taken as product (or packaging) 0.
        for (const auto &[edit, mensagem] : {std::pair{EditProCod, QStringLiteral("Informe o Produto")},
                                             std::pair{EditUveCod, QStringLiteral("Informe a Embalagem")}}) {
            ValidarEdit::EditNaoVazioMaiorQueZero(edit, mensagem, true);
            // Passing the greater-than-zero check is not enough on its own: "1,2" passes it but is
            // not a whole code, so it is refused here.
            if (!kv::CodigoInteiro(edit->Text().trimmed()))
                throw TExcecaoEdit(mensagem, edit, true);
        }
        ValidarEdit::EditNaoVazioMaiorQueZero(EditMult, QStringLiteral("Informe o Multiplicador"), true);
        ValidarEdit::EditNaoVazio(EditCST, QStringLiteral("Informe a CST de ICMS"), true);
        ValidarEdit::EditNaoVazio(EditCFOP, QStringLiteral("Informe o CFOP"), true);
        ValidarEdit::EditNaoVazio(EditCSTIPI, QStringLiteral("Informe a CST de IPI"), true);
        ValidarEdit::EditNaoVazio(EditCSTPisCofins, QStringLiteral("Informe a CST de Pis/Cofins"), true);
        ValidarEdit::EditNaoVazio(EditDICodExport, QString::fromUtf8("Informe o Código da Exportação"), true);
        if (cbDIUF->ItemIndex() < 0)
            throw TExcecaoEdit(QStringLiteral("Informe a UF de desembaraço aduaneiro"), cbDIUF, true);
        ValidarEdit::EditNaoVazio(EditDILocal, QStringLiteral("Informe o Local de desembaraço aduaneiro"), true);
        // A date, not a number: its mask's digits, all zero or none, are no
        // date, and neither is a day the calendar does not have (31/02), which
        // the proposal stored as no date and the invoice refused only later.
        if (const QString digitos = SoDigitos(EditDIDtDesemb->Text());
            digitos.isEmpty() || digitos.toLongLong() <= 0
            || !QDate::fromString(EditDIDtDesemb->Text().trimmed(), QStringLiteral("dd/MM/yyyy")).isValid())
            throw TExcecaoEdit(QStringLiteral("Informe a Data de desembaraço aduaneiro"), EditDIDtDesemb, true);
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return;
    }
    // Confirmado is set only after every check passes. Cancel and Esc close without touching it.
    Confirmado = true;
    Close();
}

void TFormIncluiItemImportacao::bbCancelarClick(TObject *)
{
    Close();
}
