/*
 * Builds and stores complement invoices that add tax amounts to a base invoice. The first tab sets
 * TipoComplemento (1 for exit, 0 for entry) and the wizard moves on. After "new", the user picks
 * an operation and then a base invoice, whose partner and items are copied with their amounts
 * empty. m_originais keeps each copied row keyed by product and packaging, and posting a row marks
 * it as changed when it differs from that copy. BloqueiaItens stops rows from being added or
 * removed, and it is cleared only while the code itself loads or reads QueryNFI. Saving gathers
 * everything into a kv::Complemento for GravaComplemento and then shows the stored invoice; for
 * entries, an XML file can fill the items and totals instead.
 */
#include "invoicing/issue/TFormComplICMS.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasDominio.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TFormProcesso.h"
#include "core/TProcessamento.h"
#include "core/TextoControles.h"
#include "core/ValidarCampo.h"
#include "invoicing/issue/ComplementoNotaFiscal.h"
#include "invoicing/issue/ImportacaoXMLComplemento.h"
#include "invoicing/issue/TFormComplICMSListaNF.h"
#include "invoicing/returns/TelaDocumentoDerivado.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QFileDialog>

// The destructor resets this pointer only when it still points at the form being destroyed.
TFormComplICMS *FormComplICMS = nullptr;

namespace {

using kv::Decimal;

// The base invoice's items as the complement's, their amounts still to be
// typed; :0 the base invoice.
const char *const kItensBase =
    "select nfi.nfiprocod, proref, fpecodproforn, prodes, nfiuvecod, nfiuvedes, nfiuveun, nfiuvemult, nfialiqicms, "
    "nfialiqicmsst, nficstipicod, nficstcod, nficfopcod, nfivlpis, nfivlpautapis, nfialiqpis, nfivlcofins, "
    "nfivlpautacofins, nfialiqcofins, nficstpiscofinscod, nficsosncod, nfialiqcredsn, nfivlcredicmssn, nficustoreal, "
    "nficustocompra, cast(0 as numeric) as nfiqtde, cast(0 as numeric) as nfivl, cast(0 as numeric) as nfivltabunit, "
    "cast(0 as numeric) as nfivlunit, cast(null as numeric) as nfibcicms, cast(null as numeric) as nfivlicms, "
    "cast(null as numeric) as nfibcicmsst, cast(null as numeric) as nfivlicmsst, cast(null as numeric) as "
    "nfivloutrasdesp, cast(null as numeric) as nfidifalpercicmsdest, cast(null as numeric) as nfidifalvlicmsdest, "
    "cast(null as numeric) as nfipercredbcicms, cast(null as numeric) as nfipercredbcicmsst, cast(null as numeric) "
    "as nfivlisento, cast(null as numeric) as nfivloutros, nfialiqipi, cast(null as numeric) as nfivlipi, cast(null "
    "as numeric) as nfiqtdedevolpend, cast(null as numeric) as nfialiqicmsentr, cast('N' as varchar(1)) as alterado "
    "from nfi join pro on procod = nfiprocod left join fpe on nfiprocod = fpeprocod and nfinfparcod = fpeforparcod "
    "and nfinfempparcod = fpeempparcod where nfinfcod = :0 order by nfiseq, nfiprocod";
// A stored complement's items.
const char *const kItensGravados =
    "select nfi.*, proref, fpecodproforn, prodes, cast('N' as varchar(1)) as alterado from nfi join pro on procod = "
    "nfiprocod left join fpe on nfiprocod = fpeprocod and nfinfparcod = fpeforparcod and nfinfempparcod = "
    "fpeempparcod where nfinfcod = :0 order by nfiseq";

// A null field gives a default Decimal instead of reading its value, so empty tax columns enter
// the calculations and sums as that default.
Decimal decCompl(TDataSet *d, const char *nome)
{
    TField *f = d->FieldByName(QLatin1String(nome));
    return f->IsNull() ? Decimal() : f->AsDecimal();
}

// Only the columns listed by ColunasItemComplemento that the dataset actually has are copied; any
// other columns are skipped rather than causing an error.
QVariantMap linhaCompl(TDataSet *d)
{
    QVariantMap m;
    for (const QString &c : kv::ColunasItemComplemento())
        if (TField *f = d->FindField(c))
            m.insert(c, f->Value());
    return m;
}

} // namespace

TFormComplICMS::TFormComplICMS(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormComplICMS"));
    SetKeyPreview(true);
    resize(900, 640);
    PanelTitulo = new TPanel(this, QStringLiteral("COMPLEMENTO DE NOTA FISCAL [v24.05.21.01]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 28, 900, 590);
    TSTipoNota = new TTabSheet(PageControl1, QStringLiteral("Tipo"));
    TSTipoNota->SetName(QStringLiteral("TSTipoNota"));
    TSNotaFiscal = new TTabSheet(PageControl1, QStringLiteral("Nota Fiscal"));
    TSNotaFiscal->SetName(QStringLiteral("TSNotaFiscal"));

    bbSaida = new TButton(TSTipoNota, QStringLiteral("Complemento de Saída"));
    bbSaida->SetName(QStringLiteral("bbSaida"));
    bbSaida->SetBounds(300, 180, 260, 40);
    bbEntrada = new TButton(TSTipoNota, QStringLiteral("Complemento de Entrada"));
    bbEntrada->SetName(QStringLiteral("bbEntrada"));
    bbEntrada->SetBounds(300, 240, 260, 40);

    ToolBar1 = kv::BarraPadrao(TSNotaFiscal,
                               {{&tbNovo, "tbNovo"},
                                {&tbGravar, "tbGravar"},
                                {&tbBuscar, "tbBuscar"},
                                {&tbImportarXML, "tbImprimir"},
                                {&tbSair, "tbSair"}},
                               80, 36);
    // Built as the standard print button, then made the import's.
    tbImportarXML->SetName(QStringLiteral("tbImportarXML"));
    tbImportarXML->SetCaption(QStringLiteral("&Importar XML"));

    GBNotaFiscal = new TGroupBox(TSNotaFiscal, QStringLiteral("Nota Fiscal"));
    GBNotaFiscal->setGeometry(4, 44, 884, 52);
    DBEdit1 = kv::EditDocumento(GBNotaFiscal, "DBEdit1", 8, 20, 60, false);
    bbOpNF = kv::BotaoDocumento(GBNotaFiscal, "bbOpNF", 70, 20);
    EditOpNFDes = kv::EditDocumento(GBNotaFiscal, "EditOpNFDes", 96, 20, 400);
    GBNotaBase = new TGroupBox(TSNotaFiscal, QStringLiteral("Nota Base"));
    GBNotaBase->setGeometry(4, 98, 884, 52);
    DBEdit22 = kv::EditDocumento(GBNotaBase, "DBEdit22", 8, 20, 80);
    bbLnf = kv::BotaoDocumento(GBNotaBase, "bbLnf", 90, 20);
    DBEdit23 = kv::EditDocumento(GBNotaBase, "DBEdit23", 116, 20, 50);
    LabelParceiro = new TLabel(GBNotaBase, QStringLiteral("Cliente"));
    LabelParceiro->move(180, 4);
    DBEditParCod = kv::EditDocumento(GBNotaBase, "DBEditParCod", 180, 20, 60);
    EditParDes = kv::EditDocumento(GBNotaBase, "EditParDes", 242, 20, 360);
    EditParFan = kv::EditDocumento(GBNotaBase, "EditParFan", 604, 20, 270);
    GBComplemento = new TGroupBox(TSNotaFiscal, QStringLiteral("Nota de Complemento"));
    GBComplemento->setGeometry(4, 152, 884, 52);
    DBEditNFComplNum = kv::EditDocumento(GBComplemento, "DBEditNFComplNum", 8, 20, 80);
    DBEditNFComplNum->SetMaxLength(6);
    DBEditNFComplSerie = kv::EditDocumento(GBComplemento, "DBEditNFComplSerie", 92, 20, 50);
    DBEditNFComplSerie->SetMaxLength(4);
    // Each entry holds the nf total field, the control name and the caption. Edits start at x=150
    // and step 56 pixels, so the thirteenth sits at 150+12*56=822 and ends at 876, inside the
    // 884-wide group. They are keyed by field name for the XML import.
    const char *const totais[][3] = {
        {"nfvl", "EditTotNfvl", "Valor NF"},      {"nfvlpro", "EditTotNfvlpro", "Produtos"},
        {"nfbcicms", "EditTotNfbcicms", "BC ICMS"}, {"nfvlicms", "EditTotNfvlicms", "ICMS"},
        {"nfbcicmsst", "EditTotNfbcicmsst", "BC ST"}, {"nfvlicmsst", "EditTotNfvlicmsst", "ICMS ST"},
        {"nfvlipi", "EditTotNfvlipi", "IPI"},      {"nfvlfrete", "EditTotNfvlfrete", "Frete"},
        {"nfvlseguro", "EditTotNfvlseguro", "Seguro"}, {"nfvldesc", "EditTotNfvldesc", "Desconto"},
        {"nfvloutrasdesp", "EditTotNfvloutrasdesp", "Outras"}, {"nfvlisento", "EditTotNfvlisento", "Isento"},
        {"nfvloutros", "EditTotNfvloutros", "Outros"}};
    int xTotal = 150;
    for (const auto &t : totais) {
        kv::RotuloDocumento(GBComplemento, t[2], xTotal, 4);
        EditTotaisXML.insert(QLatin1String(t[0]), kv::EditDocumento(GBComplemento, t[1], xTotal, 20, 54));
        xTotal += 56;
    }
    kv::RotuloDocumento(TSNotaFiscal, "Observação", 8, 208);
    Mnfobs = new TMemo(TSNotaFiscal);
    Mnfobs->SetName(QStringLiteral("Mnfobs"));
    Mnfobs->setGeometry(4, 224, 884, 70);

    DBGridNFEntr = new TDBGrid(TSNotaFiscal);
    DBGridNFEntr->SetName(QStringLiteral("DBGridNFEntr"));
    DBGridNFEntr->SetDataSource(&DsNFI);
    DBGridNFEntr->setGeometry(4, 298, 884, 260);
    // Index 6 is the ICMS rate and 9 is the ST rate, and SaiColuna and the Enter key depend on
    // those positions. The first five columns, product through packaging, are made read-only in
    // botoes.
    const char *const colunas[][2] = {
        {"nfiprocod", "Cód.Prod"},         {"proref", "Ref"},
        {"fpecodproforn", "Cód.Forn"},     {"prodes", "Produto"},
        {"nfiuvedes", "Embalagem"},        {"nfibcicms", "BC. ICMS"},
        {"nfialiqicms", "Aliq.ICMS"},      {"nfivlicms", "Valor ICMS"},
        {"nfibcicmsst", "BC. ICMS ST."},   {"nfialiqicmsst", "Aliq.ICMS.ST"},
        {"nfivlicmsst", "Valor ICMS ST."}, {"nfivloutrasdesp", "Valor Outras Desp."},
        {"nfidifalpercicmsdest", "Difal Aliq.ICMS"}, {"nfidifalvlicmsdest", "Difal Vl.ICMS"}};
    for (const auto &c : colunas)
        DBGridNFEntr->AddColumn(QLatin1String(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));

    kv::PreparaGradeDocumento(QueryNF, DsNF, "QueryNF", "select * from nf where nfcod=:0");
    kv::PreparaGradeDocumento(QueryNFI, DsNFI, "QueryNFI", kItensBase);

    // The rows are the base invoice's: the user never adds or removes one.
    QueryNFI.BeforeInsert = QueryNFI.BeforeDelete = [this](TDataSet *) {
        // Rows can only be inserted or deleted while CopiaItensNotaBase or ComplementoDaTela has
        // cleared this flag.
        if (BloqueiaItens)
            Abort();
    };
    // An item is part of the complement when a tax column differs from the
    // base copy it started as.
    QueryNFI.BeforePost = [this](TDataSet *d) {
        if (!BloqueiaItens)
            return;
        // This is the same product-and-packaging key m_originais uses; a key that is not there
        // compares against an empty map.
        const auto chave = qMakePair(d->FieldByName(QStringLiteral("nfiprocod"))->AsInteger(),
                                     d->FieldByName(QStringLiteral("nfiuvecod"))->AsInteger());
        d->FieldByName(QStringLiteral("alterado"))
            ->SetValue(kv::ItemComplementoAlterado(m_originais.value(chave), linhaCompl(d)) ? QStringLiteral("S")
                                                                                           : QStringLiteral("N"));
    };
    DBGridNFEntr->OnColExit = [this](TObject *) { SaiColuna(DBGridNFEntr->SelectedIndex()); };
    DBGridNFEntr->OnKeyPress = [this](TObject *, QChar &k) {
        // Enter (character 13) on the ST rate column posts the row, which triggers the
        // changed-marking in BeforePost.
        if (k == QChar(13) && DBGridNFEntr->SelectedIndex() == 9
            && (QueryNFI.State() == dsEdit || QueryNFI.State() == dsInsert))
            QueryNFI.Post();
    };

    new TCriadorLookup(DBEdit1, {EditOpNFDes}, bbOpNF,
                       [this](QObject *, quint8 tipo, QString &sql) { sql = sqlBusca(tipo, false); });
    // The operation cannot change under items already copied; a valid one
    // is loaded.
    const TNotifyEvent saiOperacao = DBEdit1->OnExit;
    // The previous exit handler is chained. When items are present and the code differs from
    // m_operacao, the old code is restored and the change is refused.
    DBEdit1->OnExit = [this, saiOperacao](TObject *s) {
        kv::ComAviso([&] {
            if (QueryNFI.Active() && !QueryNFI.IsEmpty() && DBEdit1->Text().trimmed() != m_operacao) {
                DBEdit1->SetText(m_operacao);
                throw Exception(QStringLiteral("A operação da nota não pode ser alterada quando se tem item lançado!"));
            }
            if (saiOperacao)
                saiOperacao(s);
            // The operation is reloaded only when the lookup filled a description, that is, when
            // the code was found, and the code differs from the current one.
            if (!EditOpNFDes->Text().isEmpty() && DBEdit1->Text().trimmed() != m_operacao) {
                m_operacao = DBEdit1->Text().trimmed();
                CarregaOperacao(m_operacao.toInt(), OperacaoAtual);
            }
        });
    };
    const TNotifyEvent cliqueOperacao = bbOpNF->OnClick;
    // When items are present, the lookup button is refused before it opens. Otherwise it runs the
    // lookup and then DBEdit1's exit handler, so the choice is checked and loaded the same way as
    // a typed code.
    bbOpNF->OnClick = [this, cliqueOperacao](TObject *s) {
        if (QueryNFI.Active() && !QueryNFI.IsEmpty()) {
            kv::ComAviso([] {
                throw Exception(QStringLiteral("A operação da nota não pode ser alterada quando se tem item lançado!"));
            });
            return;
        }
        if (cliqueOperacao)
            cliqueOperacao(s);
        DBEdit1->OnExit(DBEdit1);
    };
    DBEditNFComplNum->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    // A space typed in the base number field while inserting opens the base selection; the key is
    // cleared so the space is not typed.
    DBEdit22->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QLatin1Char(' ') && Inserindo()) {
            k = QChar();
            bbLnfClick(bbLnf);
        }
    };

    m_wizard = std::make_unique<TWizardPageControl>(PageControl1);
    bbSaida->OnClick = [this](TObject *) {
        DefinirTipoComplemento(1);
        m_wizard->Avancar();
    };
    bbEntrada->OnClick = [this](TObject *) {
        DefinirTipoComplemento(0);
        m_wizard->Avancar();
    };
    tbSair->OnClick = [this](TObject *) { m_wizard->Voltar(); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbImportarXML->OnClick = [this](TObject *s) { tbImportarXMLClick(s); };
    bbLnf->OnClick = [this](TObject *s) { bbLnfClick(s); };
    // Closing while a complement is typed asks to save it.
    kv::GuardaDocumentoDigitado(
        this, PageControl1, [this] { return Inserindo(); }, [this] { tbGravarClick(tbGravar); },
        [this] { limpa(); });
    // Esc: gives up the complement being typed, or goes back a page (and
    // closes on the first); other keys as every form takes them.
    const auto teclas = OnKeyDown;
    OnKeyDown = [this, teclas](TObject *s, quint16 &k, TShiftState shift) {
        if (k != VK_ESCAPE) {
            if (teclas)
                teclas(s, k, shift);
            return;
        }
        k = 0;
        if (Inserindo()) {
            if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == mrYes)
                limpa();
        } else if (PageControl1->ActivePageIndex() == 0) {
            Close();
        } else {
            m_wizard->Voltar();
        }
    };

    // The privileges are read before DefinirTipoComplemento calls botoes, which uses them. The
    // form opens as an exit complement with nothing being inserted.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    DefinirTipoComplemento(1);
    limpa();
}

TFormComplICMS::~TFormComplICMS()
{
    if (FormComplICMS == this)
        FormComplICMS = nullptr;
}

// A tipo of 1 fetches a single row by its exact code in :0; any other tipo searches with "like" on
// :0. Operations are limited to type 'IC', not in situation 'I', and to the nature of the current
// type: 'E' for entry, 'S' for exit. Partner searches join forn for entries and cli for exits.
QString TFormComplICMS::sqlBusca(quint8 tipo, bool parceiro) const
{
    const QString natureza = TipoComplemento == 0 ? QStringLiteral("E") : QStringLiteral("S");
    const QString juncao = TipoComplemento == 0 ? QStringLiteral("join forn on forparcod = parcod")
                                                : QStringLiteral("join cli on cliparcod = parcod");
    if (parceiro)
        return tipo == 1 ? QStringLiteral("select pardes,parfan from par %1 where parcod= :0").arg(juncao)
                         : QStringLiteral("select parcod as Código ,pardes as Descrição ,parfan as fantasia "
                                          ",parcnpjcpf as CNPJ from par %1 where pardes like :0 order by pardes")
                               .arg(juncao);
    return tipo == 1 ? QStringLiteral("select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as "
                                      "varchar(254)) as Descrição from opnf where opnfcod = :0 and opnfnat = '%1' and "
                                      "opnftopnfcod in ('IC') and opnfsit <> 'I'")
                           .arg(natureza)
                     : QStringLiteral("select opnfcod,Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as "
                                      "varchar(254)) as Descrição from opnf where opnfnat = '%1' and opnfsit <> 'I' "
                                      "and opnftopnfcod in ('IC') and (Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as "
                                      "varchar(2)) as varchar(254)) like :0) order by Descrição")
                           .arg(natureza);
}

// The number and series are read-only for exits (tipo 1) and can be typed for entries, where the
// invoice belongs to someone else.
void TFormComplICMS::DefinirTipoComplemento(quint8 tipo)
{
    TipoComplemento = tipo;
    SetCaption(tipo == 1 ? QStringLiteral("Complemento de Nota Fiscal de Saída")
                         : QStringLiteral("Complemento de Nota Fiscal de Entrada"));
    LabelParceiro->SetCaption(tipo == 1 ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"));
    for (TEdit *e : {DBEditNFComplNum, DBEditNFComplSerie}) {
        e->SetReadOnly(tipo == 1);
        e->SetColor(tipo == 1 ? clInfoBk : clWindow);
    }
    botoes();
}

void TFormComplICMS::botoes()
{
    const bool novo = Inserindo();
    // The standard bar is enabled according to insertion, whether a stored invoice is shown (Nota
    // > 0) and the privileges.
    kv::HabilitaBarraPadrao(this, novo, Nota > 0, PodeIncluir, PodeAlterar, PodeExcluir);
    bbOpNF->SetEnabled(novo);
    bbLnf->SetEnabled(novo);
    DBEdit1->SetReadOnly(!novo);
    Mnfobs->SetReadOnly(!novo);
    // XML import is offered only for an entry complement that is being inserted.
    tbImportarXML->SetEnabled(novo && TipoComplemento == 0);
    kv::ModoGradeDocumento(DBGridNFEntr, novo, 5);
    for (int c = 0; c < DBGridNFEntr->ColumnCount(); ++c) {
        DBGridNFEntr->Columns(c)->SetReadOnly(c < 5);
        if (c >= 5)
            DBGridNFEntr->Columns(c)->SetColor(clWindow);
    }
}

void TFormComplICMS::limpa()
{
    // Every piece of per-invoice state is reset and the items are closed; since m_inserindo is
    // false, botoes then leaves the form read-only.
    m_inserindo = false;
    Nota = 0;
    m_base = 0;
    m_operacao.clear();
    m_nfe.clear();
    m_originais.clear();
    m_emissao = m_saida = QDateTime();
    for (TEdit *e : {DBEdit1, EditOpNFDes, DBEdit22, DBEdit23, DBEditParCod, EditParDes, EditParFan,
                     DBEditNFComplNum, DBEditNFComplSerie})
        e->SetText(QString());
    for (TEdit *e : std::as_const(EditTotaisXML))
        e->SetText(QString());
    Mnfobs->SetText(QString());
    QueryNFI.Close();
    botoes();
}

void TFormComplICMS::tbNovoClick(TObject *)
{
    limpa();
    m_inserindo = true;
    // The emission and exit times both start at the server time; an XML import can replace them.
    m_emissao = m_saida = DataHoraServidor();
    botoes();
    kv::FocaSePossivel(DBEdit1);
}

void TFormComplICMS::bbLnfClick(TObject *)
{
    if (!Inserindo())
        return;
    kv::ComAviso([this] {
        // Both m_operacao and the field must be set, so an operation that was typed but not loaded
        // is refused.
        if (m_operacao.isEmpty() || DBEdit1->Text().trimmed().isEmpty())
            throw Exception(QStringLiteral("Selecione a operação de nota fiscal."));
        // If the list is cancelled, m_base keeps its previous value and the partner and items
        // reload from it; when it is 0, CopiaItensNotaBase copies nothing.
        SelecionaNotaBase();
        CarregaParceiroNotaBase();
        CopiaItensNotaBase();
    });
}

void TFormComplICMS::SelecionaNotaBase()
{
    TFormComplICMSListaNF lista;
    lista.Natureza = TipoComplemento;
    // Own-issue filtering applies only when the loaded operation is the current one and its
    // tipoEmissao is 0.
    lista.SomenteEmissaoPropria = OperacaoAtual.codigo == m_operacao.toInt() && OperacaoAtual.tipoEmissao == 0;
    lista.FiltroAdicional = kv::FiltroStatusComplemento(m_operacao.toInt());
    if (lista.ShowModal() != mrOk)
        return;
    m_base = lista.QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger();
    DBEdit22->SetText(lista.QueryNF.FieldByName(QStringLiteral("nfnum"))->AsString());
    DBEdit23->SetText(lista.QueryNF.FieldByName(QStringLiteral("nfserie"))->AsString());
    Mnfobs->SetText(QStringLiteral("Nota de Complemento de ICMS referente à Nota: ") + DBEdit22->Text()
                    + QStringLiteral("  Serie:") + DBEdit23->Text() + QStringLiteral("  De: ")
                    + lista.QueryNF.FieldByName(QStringLiteral("nfdtemi"))->AsDateTime().toString(
                        QStringLiteral("dd/MM/yyyy")));
}

void TFormComplICMS::CarregaParceiroNotaBase()
{
    const QVariantList p = RetornaValor(QStringLiteral("select parcod, pardes ,parfan from par join nf on nfparcod = "
                                                       "parcod and nfcod = :0"),
                                        m_base)
                               .toList();
    // When the base invoice has no partner row, the list is empty and all three fields are
    // cleared.
    DBEditParCod->SetText(p.value(0).toString());
    EditParDes->SetText(p.value(1).toString());
    EditParFan->SetText(p.value(2).toString());
}

void TFormComplICMS::CopiaItensNotaBase()
{
    if (m_base <= 0)
        return;
    // The destructor puts the row lock back even when AbreComValores throws.
    struct Fim {
        TFormComplICMS *f;
        ~Fim() { f->BloqueiaItens = true; }
    } fim{this};
    BloqueiaItens = false;
    kv::AbreComValores(QueryNFI, QString::fromUtf8(kItensBase), {m_base});
    m_originais.clear();
    // Two rows with the same product and packaging share one key, so only the last snapshot is
    // kept.
    for (QueryNFI.First(); !QueryNFI.Eof(); QueryNFI.Next())
        m_originais.insert(qMakePair(QueryNFI.FieldByName(QStringLiteral("nfiprocod"))->AsInteger(),
                                     QueryNFI.FieldByName(QStringLiteral("nfiuvecod"))->AsInteger()),
                           linhaCompl(&QueryNFI));
    QueryNFI.First();
}

void TFormComplICMS::SaiColuna(int coluna)
{
    if (QueryNFI.State() != dsEdit && QueryNFI.State() != dsInsert)
        return;
    // Leaving the ICMS rate column recomputes the ICMS value from its base and rate; the ST rate
    // column does the same for ST. Nothing happens unless a row is being edited.
    if (coluna == 6)
        QueryNFI.FieldByName(QStringLiteral("nfivlicms"))
            ->SetAsDecimal(kv::ValorImpostoComplemento(decCompl(&QueryNFI, "nfibcicms"),
                                                       decCompl(&QueryNFI, "nfialiqicms")));
    else if (coluna == 9)
        QueryNFI.FieldByName(QStringLiteral("nfivlicmsst"))
            ->SetAsDecimal(kv::ValorImpostoComplemento(decCompl(&QueryNFI, "nfibcicmsst"),
                                                       decCompl(&QueryNFI, "nfialiqicmsst")));
}

QString TFormComplICMS::rotuloNumero() const
{
    // The group caption is used as the field label in number-conversion errors.
    return GBComplemento->Caption();
}

kv::Complemento TFormComplICMS::ComplementoDaTela()
{
    kv::Complemento c;
    c.tipo = TipoComplemento;
    c.operacao = DBEdit1->Text().trimmed().toInt();
    c.parceiro = DBEditParCod->Text().trimmed().toInt();
    c.base = m_base;
    c.emissao = m_emissao;
    c.saida = m_saida;
    // When the number control gives no value, the number is 0.
    c.numero = kv::InteiroDoControle(DBEditNFComplNum, rotuloNumero()).value_or(0);
    c.serie = DBEditNFComplSerie->Text().trimmed();
    c.observacao = Mnfobs->Text();
    c.nfe = m_nfe;
    if (!QueryNFI.Active())
        return c;
    // The items are walked with the lock off, and the lock is turned back on afterwards; the flag
    // is the changed mark that BeforePost set.
    BloqueiaItens = false;
    for (QueryNFI.First(); !QueryNFI.Eof(); QueryNFI.Next())
        c.itens << kv::ItemComplemento{QueryNFI.FieldByName(QStringLiteral("alterado"))->AsString()
                                           == QLatin1String("S"),
                                       linhaCompl(&QueryNFI)};
    QueryNFI.First();
    BloqueiaItens = true;
    return c;
}

void TFormComplICMS::tbGravarClick(TObject *)
{
    if (!Inserindo())
        return;
    // A row still in edit is posted first, so its changed mark is up to date before the items are
    // read.
    if (QueryNFI.Active() && (QueryNFI.State() == dsEdit || QueryNFI.State() == dsInsert))
        kv::ComAviso([this] { QueryNFI.Post(); });
    // The number typed for another's invoice is read before the question:
    // "1,2" is refused, never saved as invoice 0.
    try {
        kv::InteiroDoControle(DBEditNFComplNum, rotuloNumero());
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja gravar esse Complemento de Nota Fiscal?"), 16) != mrYes)
        return;
    int gravado = 0;
    kv::ComAviso([&] {
        // The code is checked through sqlBusca(1), so an operation of the wrong nature or an
        // inactive one is refused.
        if (!DBEdit1->Text().trimmed().isEmpty()
            && !ExisteRegistro(sqlBusca(1, false), DBEdit1->Text().trimmed().toInt()))
            throw Exception(QStringLiteral("Código \"nfopnfcod\" inexistente!"));
        // Only a positive nfcod counts as stored, and the form then reloads that invoice
        // read-only.
        gravado = kv::GravaComplemento(ComplementoDaTela()).nfcod;
    });
    if (gravado > 0)
        MostraComplemento(gravado);
}

void TFormComplICMS::MostraComplemento(int nfcod)
{
    // Clearing first turns insertion off; if no row is found, the form stays empty with Nota 0.
    limpa();
    const QVariantList v =
        RetornaValor(QStringLiteral("select pardes ,parfan ,cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) "
                                    "as varchar(254)), nfopnfcod, nfparcod, nfdevolnum, nfdevolserie, nfnum, nfserie, "
                                    "nfobs from nf join par on parcod = nfparcod join opnf on opnfcod = nfopnfcod "
                                    "where nfcod = :0"),
                     nfcod)
            .toList();
    // The list's order follows the select: partner names, operation text and code, partner code,
    // base number and series, own number and series, and observation.
    if (v.isEmpty())
        return;
    Nota = nfcod;
    EditParDes->SetText(v.value(0).toString());
    EditParFan->SetText(v.value(1).toString());
    EditOpNFDes->SetText(v.value(2).toString());
    DBEdit1->SetText(v.value(3).toString());
    DBEditParCod->SetText(v.value(4).toString());
    DBEdit22->SetText(v.value(5).toString());
    DBEdit23->SetText(v.value(6).toString());
    DBEditNFComplNum->SetText(v.value(7).toString());
    DBEditNFComplSerie->SetText(v.value(8).toString());
    Mnfobs->SetText(v.value(9).toString());
    kv::AbreComValores(QueryNFI, QString::fromUtf8(kItensGravados), {nfcod});
    botoes();
}

void TFormComplICMS::tbBuscarClick(TObject *)
{
    // The search matches on the number as text within the session company and keeps only 'IC'
    // operations of the current nature.
    const QString sql = QStringLiteral("select nfcod,nfnum,nfserie,nfparcod,pardes as Razao from nf join par on "
                                       "cast(nfnum as varchar(254)) like :0 and nfempparcod=%1 and parcod=nfparcod "
                                       "join opnf on opnftopnfcod in ('IC') and opnfnat='%2' and opnfcod=nfopnfcod "
                                       "order by nfcod")
                            .arg(CodigoEmpresa)
                            .arg(TipoComplemento == 0 ? QLatin1Char('E') : QLatin1Char('S'));
    if (!Pesquisa(sql, &DsNF, DBEdit1, true))
        return;
    if (QueryNF.Active() && !QueryNF.IsEmpty())
        MostraComplemento(QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger());
}

bool TFormComplICMS::ImportaXMLComplemento(const QString &arquivo, QList<kv::LinhaXMLComplemento> &log)
{
    kv::XMLComplemento x;
    try {
        // A read error becomes a single type-1 log line, and no row is changed.
        x = kv::LeXMLComplemento(arquivo, m_base, DBEditParCod->Text().trimmed().toInt());
    } catch (const Exception &e) {
        log << kv::LinhaXMLComplemento{e.message(), 1};
        return false;
    }
    log << x.log;
    if (!x.valido)
        return false;
    // The running sums of the exempt and other values the items hold.
    Decimal isento, outros;
    for (const kv::ItemXMLComplemento &i : x.itens) {
        // Each XML item must match a base row by product and packaging. The first one that does
        // not match stops the import, but rows already posted keep their changes.
        if (!QueryNFI.Active()
            || !QueryNFI.Locate(QStringLiteral("nfiprocod;nfiuvecod"), QVariant(QVariantList{i.produto, i.embalagem}))) {
            log << kv::LinhaXMLComplemento{QStringLiteral("Produto ") + QString::number(i.produto)
                                               + QStringLiteral(" não encontrado nos itens da nota base."),
                                           1};
            return false;
        }
        QueryNFI.Edit();
        // Values in "define" replace the field outright, while values in "soma" are added to the
        // current value; with a null field, the addition starts from decCompl's default.
        for (auto it = i.define.cbegin(); it != i.define.cend(); ++it)
            QueryNFI.FieldByName(it.key())->SetValue(it.value());
        for (auto it = i.soma.cbegin(); it != i.soma.cend(); ++it) {
            Decimal v;
            Decimal::fromVariant(it.value(), &v);
            QueryNFI.FieldByName(it.key())->SetAsDecimal(decCompl(&QueryNFI, it.key().toUtf8().constData()) + v);
        }
        QueryNFI.Post();
        isento += decCompl(&QueryNFI, "nfivlisento");
        outros += decCompl(&QueryNFI, "nfivloutros");
    }
    // The exempt and other totals are replaced by the sums over the posted items. Each total is
    // shown with two decimals, rounding half to even, so 2.345 shows as 2.34 and 2.355 as 2.36.
    QVariantMap totais = x.totais;
    totais[QStringLiteral("nfvlisento")] = isento.toString();
    totais[QStringLiteral("nfvloutros")] = outros.toString();
    for (auto it = EditTotaisXML.cbegin(); it != EditTotaisXML.cend(); ++it) {
        Decimal v;
        Decimal::fromVariant(totais.value(it.key()), &v);
        it.value()->SetText(v.toString(2, kv::Rounding::HalfEven));
    }
    DBEditNFComplNum->SetText(QString::number(x.numero));
    DBEditNFComplSerie->SetText(x.serie);
    m_emissao = x.emissao;
    m_saida = x.saida;
    m_nfe = x.nfe;
    // A type-3 line closes the log of a successful import.
    log << kv::LinhaXMLComplemento{QStringLiteral("Leitura de XML finalizada"), 3};
    return true;
}

void TFormComplICMS::tbImportarXMLClick(TObject *)
{
    QString arquivo;
    const bool pronto = kv::ComAviso([&] {
        // The checks run in order (partner, base, operation, operation status 'G' refused), and
        // the first one that fails aborts before any file is chosen.
        if (DBEditParCod->Text().trimmed().toInt() <= 0)
            throw Exception(QStringLiteral("Selecione o Fornecedor da Nota fiscal Base antes de importar o arquivo "
                                           "XML."));
        if (m_base <= 0)
            throw Exception(QStringLiteral("Selecione a Nota fiscal Base antes de importar o arquivo XML."));
        if (DBEdit1->Text().trimmed().toInt() <= 0)
            throw Exception(QStringLiteral("Selecione a operação de nota fiscal antes de importar o arquivo XML."));
        if (RetornaValor(QStringLiteral("select opnfsta from opnf where opnfcod = :0"), DBEdit1->Text().trimmed().toInt())
                .toString()
                .trimmed()
            == QLatin1String("G"))
            throw Exception(QStringLiteral("Só é possivel importar arquivos XML se a operação for \"Contábil\" ou "
                                           "\"Gerencial Contábil\"."));
    });
    if (!pronto)
        return;
    // EscolheArquivoXML, when set, replaces the file dialog; an empty answer cancels.
    arquivo = EscolheArquivoXML ? EscolheArquivoXML()
                                : QFileDialog::getOpenFileName(this, QStringLiteral("Selecione o arquivo a importar"),
                                                               QString(), QStringLiteral("NFe (*.XML *.xml)"));
    if (arquivo.isEmpty())
        return;
    tbImportarXML->SetEnabled(false);
    // The import button is disabled during the import, and this guard re-enables it on every exit,
    // including exceptions.
    struct Reabilita {
        TToolButton *b;
        ~Reabilita() { b->SetEnabled(true); }
    } reabilita{tbImportarXML};
    kv::ComAviso([&] {
        TProcessamento *proc = nullptr;
        TProcessamento p([&] {
            QList<kv::LinhaXMLComplemento> log;
            ImportaXMLComplemento(arquivo, log);
            if (TFormProcesso *janela = proc->Formulario())
                for (const kv::LinhaXMLComplemento &l : log)
                    janela->AdicionarMensagem(l.texto, l.tipo);
        });
        // The pointer is set before Executar runs the task, which uses it to reach the progress
        // window and copy the log into it.
        proc = &p;
        p.Executar();
    });
}
