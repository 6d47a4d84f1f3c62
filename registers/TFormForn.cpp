/*
 * Builds the supplier maintenance screen, where a partner row (par) and its supplier row (forn)
 * are edited together. Around them are detail datasets for representatives, product tax groups and
 * three reverse tax mappings of the current company, plus a filtered listing with printing and
 * export. Inserting, editing or cancelling the partner drives the supplier row the same way, and
 * each DsForn state change turns the edit controls on or off. Saving posts QueryPar, whose
 * before-post also posts QueryForn; grava then applies every dataset inside one transaction and
 * commits the cached updates only after it is confirmed. CarregaFornecedor reloads everything from
 * a supplier code, where 0 means no supplier.
 */
#include "registers/TFormForn.h"
#include "registers/RotinasParceiro.h"

#include "core/CabecalhoEmpresa.h"
#include "core/Documentos.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/ExportaDados.h"
#include "core/GanchosImpressao.h"
#include "core/CamposCodigo.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RegistroParceiro.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorLookupGrid.h"
#include "core/TRelatorioJasper.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "core/TelaDigitada.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/ConsultasParceiro.h"
#include "registers/MapeamentoFornecedor.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMPar.h"
#include "registers/TFormConsultaCNPJReceita2.h"
#include "shell/TDMComp.h"

#include <QApplication>
#include <QDir>
#include <QVariantList>

// Cleared by the destructor only while it still points at the form being destroyed.
TFormForn *FormForn = nullptr;

namespace tformforn {

using Obrigatorio = kv::CampoObrigatorio;

// The partner columns that a save requires, each with its label. They label the fields when
// QueryPar opens and are checked by ExigeCampos in QueryParBeforePost.
constexpr Obrigatorio kObrigatoriosPar[] = {
    {"parcnpjcpf", "C.N.P.J./C.P.F."}, {"pardes", "Razão / Nome"}, {"parfan", "Nome Fantasia"},
    {"parrua", "Rua"},                 {"parbai", "Bairro"},       {"parmuncod", "Município"},
    {"parcep", "CEP"},                 {"pardddfone", "DDD"},      {"parfone", "Fone"},
    {"parpaiscod", "País"},
};

// The supplier columns that a save requires. QueryFornBeforePost checks forpze and fortforcod
// itself first, each with its own message, before ExigeCampos checks the whole list.
constexpr Obrigatorio kObrigatoriosForn[] = {
    {"forpze", "Prazo de Entrega"},
    {"fortforcod", "Tipo de Fornecedor"},
    {"forcpg", "Condições de Pagamento"},
};

// The labels the save's messages name.
constexpr Obrigatorio kRotulosForn[] = {
    {"forparcod", "Código"},        {"fortccod", "Cobrança"},           {"forn_distri_cod", "Distribuição"},
    {"fornzonacod", "Zona de Frete"}, {"forbancod", "Banco"},           {"forcc_id", "Centro de Custo"},
    {"forconta_id", "Conta"},
};

// A read-only description box placed beside a code edit. Lookups and PreencheControles fill it,
// never the user.
TEdit *descricao(QWidget *pai, const char *nome, int x, int y, int largura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->setGeometry(x, y, largura, 22);
    e->SetReadOnly(true);
    return e;
}

TBitBtn *botaoTexto(QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura)
{
    auto *b = new TBitBtn(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(QString::fromUtf8(titulo));
    b->setGeometry(x, y, largura, 26);
    return b;
}

// Creates one column per item. The values are written to the bound column in the same order as the
// items; for example, the second item "Inativo" stores "I".
TDBRadioGroup *grupo(QWidget *pai, TDataSource *fonte, const char *nome, const char *titulo, const char *coluna,
                     const QStringList &itens, const QStringList &valores, int x, int y, int largura)
{
    auto *g = new TDBRadioGroup(pai, QString::fromUtf8(titulo));
    g->SetName(QString::fromLatin1(nome));
    g->SetItems(itens);
    g->SetColumns(int(itens.size()));
    g->SetValues(valores);
    g->setGeometry(x, y, largura, 40);
    g->SetDataSource(fonte);
    g->SetDataField(QString::fromLatin1(coluna));
    return g;
}

// Digits only (with ";" for a list of days), Backspace and Enter, at most
// `maximo` characters when given.
void soDigitos(kv::EditBase *edit, int maximo, bool lista = false)
{
    // Codes 8 (Backspace) and 13 (Enter) always pass. Any other key that is rejected becomes a
    // null QChar, so nothing is inserted.
    edit->OnKeyPress = [edit, maximo, lista](TObject *, QChar &k) {
        const char16_t c = k.unicode();
        if (c == 8 || c == 13)
            return;
        if (!((c >= u'0' && c <= u'9') || (lista && c == u';'))) {
            k = QChar();
            return;
        }
        // Selected text counts as about to be replaced. For example, with maximo 4, text "1234"
        // and "34" selected, 4 - 2 = 2 is below 4, so the key is accepted. A maximo of 0 sets no
        // length limit.
        if (maximo > 0 && edit->Text().size() - edit->selectedText().size() >= maximo)
            k = QChar();
    };
}

// At most `maximo` characters typed, whatever the field's own size.
void limita(kv::EditBase *edit, int maximo)
{
    edit->OnKeyPress = [edit, maximo](TObject *, QChar &k) {
        // Only printable characters (code 32 and above) are counted against the limit, so
        // Backspace and the other control keys still work at full length.
        if (k.unicode() >= 32 && edit->Text().size() - edit->selectedText().size() >= maximo)
            k = QChar();
    };
}

TProvedorSQL provedor(std::function<QString()> porCodigo, std::function<QString()> busca)
{
    // Type 1 asks for the statement by code and type 2 for the search statement; any other type
    // leaves sql as it was. The functions are called at each request, so a statement can depend on
    // the current company or supplier.
    return [porCodigo = std::move(porCodigo), busca = std::move(busca)](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = porCodigo();
        else if (tipo == 2)
            sql = busca();
    };
}

TProvedorSQL provedorFixo(const char *porCodigo, const char *busca)
{
    // The texts are converted once here, and each request returns the same statement.
    const QString c = QString::fromUtf8(porCodigo), b = QString::fromUtf8(busca);
    return provedor([c] { return c; }, [b] { return b; });
}

// The description of a calculated field by the code of another, from a
// statement with the code as :0.
void descreve(TDataSet *ds, const char *campo, const char *codigo, const char *sql)
{
    // A null code gives an empty description without running the query; otherwise the code's value
    // is passed as :0 and the first value returned becomes the text.
    TField *c = ds->FieldByName(QString::fromLatin1(codigo));
    ds->FieldByName(QString::fromLatin1(campo))
        ->SetAsString(c->IsNull() ? QString() : RetornaValor(QString::fromUtf8(sql), c->Value()).toString());
}

} // namespace tformforn


TFormForn::TFormForn(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormForn"));
    SetCaption(QStringLiteral("Manutenção de Fornecedores"));
    SetKeyPreview(true);
    resize(900, 620);

    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("FORNECEDOR"));
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"},
                                {&tbListagem, "tbListagem"}, {&tbImprimir, "tbImprimir"}, {nullptr, ""},
                                {&tbAjuda, "tbAjuda"}, {nullptr, ""}, {&tbSair, "tbSair"}},
                               53, 36);
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetAlign(alTop);
    PanelCodigo->SetHeight(24);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    const char *const titulos[] = {"Fornecedor", "Tributação", "Parâmetros de Tributação", "Representantes",
                                   "Relação", "Dados Boleto (Duplicata Mercantil)", "Dados Bancários"};
    // Abas holds the tabs in title order, and the indexes used below depend on it: 1 is tax, 2 is
    // tax parameters, 3 is representatives, 4 is the listing, 5 is boleto and 6 is bank data.
    for (int i = 0; i < 7; ++i) {
        Abas[i] = new TTabSheet(PageControl1, QString::fromUtf8(titulos[i]));
        Abas[i]->SetName(QStringLiteral("TabSheet%1").arg(i + 1));
    }

    // The datasets first: the edits bind to their data sources.
    kv::PreparaConsultaCache(QueryPar, USPar, DsPar, "QueryPar", QStringLiteral("select * from par where parcod = :0"));
    kv::PreparaConsultaCache(QueryForn, USForn, DsForn, "QueryForn",
                             QStringLiteral("select * from forn where forparcod = :0"));
    // The supplier row is deleted by the key it had when it was read.
    USForn.DeleteSQL.SetText(QStringLiteral("delete from forn where forparcod = :OLD_forparcod"));
    // The representative columns come from the partner row joined in, so the grid can show a
    // representative's name and contacts next to the link.
    kv::PreparaConsultaCache(
        QFornRep, USFornRep, DsFornRep, "QFornRep",
        QStringLiteral("select fornrep.*, pardes as rep_des, parfan as rep_fan,"
                       " cast(pardddcel ||' '|| parcel as varchar(254)) as rep_cel,"
                       " cast(pardddfone ||' '|| parfone as varchar(254)) as rep_fone,"
                       " cast(pardddfax ||' '|| parfax as varchar(254)) as rep_fax, paremail as rep_email"
                       " from fornrep join par on parcod = fornrep_repparcod where fornrep_forparcod = :0"
                       " order by pardes"));
    // Both code columns are updated and both make the key, so a link is identified by the supplier
    // and the representative together.
    kv::DefineAtualizacao(USFornRep, QStringLiteral("fornrep"),
                          {QStringLiteral("fornrep_forparcod"), QStringLiteral("fornrep_repparcod")},
                          {QStringLiteral("fornrep_forparcod"), QStringLiteral("fornrep_repparcod")});
    struct Mapeamento {
        TQuery *q;
        TUpdateSQL *us;
        TDataSource *ds;
        const char *nome, *sql, *tabela;
        QStringList colunas;
        // For example, with 3 key columns in CFOP, the company, supplier and output CFOP identify
        // a row, and only the entry CFOP (the fourth column) is not part of the key. FTP lists
        // three columns, so all of them form its key.
        int chaves; // the first columns that make the key
        const char *campos[2];
        const char *rotulos[4];
    };
    const Mapeamento mapeamentos[] = {
        {&QueryCFOP_Reverso, &USCFOP_Reverso, &DsCFOP_Reverso, "QueryCFOP_Reverso",
         "select * from cfop_reverso where cfoprevempparcod=:0 and cfoprevforparcod =:1 order by"
         " cfoprevempparcod,cfoprevforparcod,cfoprevcfopcod",
         "cfop_reverso",
         {"cfoprevempparcod", "cfoprevforparcod", "cfoprevcfopcod", "cfoprevcfopcodreverso"},
         3,
         {"cfopdes", "cfop_reverso_des"},
         {"CFOP", ".", "CFOP Entr", "."}},
        {&QueryCST_Reverso, &USCST_Reverso, &DsCST_Reverso, "QueryCST_Reverso",
         "select * from cst_reverso where cstrevempparcod=:0 and cstrevforparcod =:1 order by"
         " cstrevempparcod,cstrevforparcod,cstrevcstcod",
         "cst_reverso",
         {"cstrevempparcod", "cstrevforparcod", "cstrevcstcod", "cstrevcstreverso"},
         3,
         {"cstdes", "cst_reverso_des"},
         {"CST", ".", "CST Entrada", "."}},
        {&QueryCSTIPI_Reverso, &USCSTIPI_Reverso, &DsCSTIPI_Reverso, "QueryCSTIPI_Reverso",
         "select * from cst_ipi_reverso where cst_ipi_rev_empparcod=:0 and cst_ipi_rev_forparcod =:1 order by"
         " cst_ipi_rev_empparcod,cst_ipi_rev_forparcod,cst_ipi_rev_cstcod",
         "cst_ipi_reverso",
         {"cst_ipi_rev_empparcod", "cst_ipi_rev_forparcod", "cst_ipi_rev_cstcod", "cst_ipi_rev_cstreverso"},
         3,
         {"cst_ipi_cst_des", "cst_ipi_cst_reverso_des"},
         {"CST", ".", "CST Entrada", "."}},
        {&QueryFTP, &USFTP, &DsFTP, "QueryFTP", "select * from fpt where fptforparcod=:0 order by fptprocod", "fpt",
         {"fptforparcod", "fptprocod", "fptgtentrcod"},
         3,
         {"prodes", "gtentr_des"},
         {"Produto", ".", "Grupo Trib.", "."}},
    };
    for (const Mapeamento &m : mapeamentos) {
        kv::PreparaConsultaCache(*m.q, *m.us, *m.ds, m.nome, QString::fromLatin1(m.sql));
        // Every parameter after the first starts at 0, so each query has values before
        // abreDetalhes sets the real ones. QueryFTP has only :0, so the loop does nothing for it.
        for (int i = 1; i < m.q->ParamCount(); ++i)
            m.q->Params[i].SetAsInteger(0);
        kv::DefineAtualizacao(*m.us, QString::fromLatin1(m.tabela), m.colunas, m.colunas.mid(0, m.chaves));
        // Two calculated text fields of 254 characters per query hold the descriptions of the two
        // codes; the OnCalcFields handlers below fill them.
        for (const char *campo : m.campos)
            m.q->AddField(QString::fromLatin1(campo), ftString, fkCalculated, 254);
    }
    // The descriptions are looked up row by row from the code columns, so each shown row runs the
    // two lookups.
    QueryCFOP_Reverso.OnCalcFields = [](TDataSet *ds) {
        tformforn::descreve(ds, "cfopdes", "cfoprevcfopcod", "select cfopdes from cfop where cfopcod =:0");
        tformforn::descreve(ds, "cfop_reverso_des", "cfoprevcfopcodreverso", "select cfopdes from cfop where cfopcod =:0");
    };
    QueryCST_Reverso.OnCalcFields = [](TDataSet *ds) {
        const char *sql = "select cstpiscofins_descricao from cstpiscofins where cstpiscofins_cod =:0";
        tformforn::descreve(ds, "cstdes", "cstrevcstcod", sql);
        tformforn::descreve(ds, "cst_reverso_des", "cstrevcstreverso", sql);
    };
    QueryCSTIPI_Reverso.OnCalcFields = [](TDataSet *ds) {
        const char *sql = "select cst_ipides from cst_ipi where cst_ipicod =:0";
        tformforn::descreve(ds, "cst_ipi_cst_des", "cst_ipi_rev_cstcod", sql);
        tformforn::descreve(ds, "cst_ipi_cst_reverso_des", "cst_ipi_rev_cstreverso", sql);
    };
    QueryFTP.OnCalcFields = [](TDataSet *ds) {
        tformforn::descreve(ds, "prodes", "fptprocod",
                 "select prodes from vw_produto where prossegcod=ssegcod and       procod=:0 ");
        tformforn::descreve(ds, "gtentr_des", "fptgtentrcod", "select gtentr_des from gtentr where gtentrcod=:0");
    };
    // The display labels are set each time the query opens, so messages that name these fields use
    // the labels.
    QueryCSTIPI_Reverso.AfterOpen = [](TDataSet *ds) {
        const char *const rotulos[][2] = {{"cst_ipi_rev_empparcod", "Empresa"},
                                          {"cst_ipi_rev_forparcod", "Fornecedor"},
                                          {"cst_ipi_rev_cstcod", "CST Nota"},
                                          {"cst_ipi_rev_cstreverso", "CST Reverso"}};
        for (const auto &r : rotulos)
            ds->FieldByName(QString::fromLatin1(r[0]))->SetDisplayLabel(QString::fromUtf8(r[1]));
    };
    // QRelFor gets no statement here; bbSelQuiClick builds one each time the listing is selected.
    QRelFor.SetName(QStringLiteral("QRelFor"));
    QRelFor.SetDatabase(vuzov);
    DsRelFor.SetDataSet(&QRelFor);

    // Places a label at (x, y) and the bound edit 15 pixels below it, then returns the edit.
    auto campo = [](QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, const char *titulo, int x,
                    int y, int largura) {
        kv::RotuloEm(pai, titulo, x, y);
        return kv::EditDoCampo(pai, fonte, nome, coluna, x, y + 15, largura);
    };

    // "Fornecedor": identity, address and contacts of the partner.
    QWidget *aba = Abas[0];
    DBEditParCNPJCPF = campo(aba, &DsPar, "DBEditParCNPJCPF", "parcnpjcpf", "C.N.P.J./C.P.F.", 8, 4, 150);
    bbConsultarCNPJ = tformforn::botaoTexto(aba, "bbConsultarCNPJ", "Consultar", 162, 18, 70);
    DBEditParIERG = campo(aba, &DsPar, "DBEditParIERG", "parierg", "Inscr. Est.", 240, 4, 130);
    TDBEdit *des = campo(aba, &DsPar, "DBEditParDes", "pardes", "Razão / Nome", 376, 4, 250);
    TDBEdit *fan = campo(aba, &DsPar, "DBEditParFan", "parfan", "Nome Fantasia", 632, 4, 250);
    TDBEdit *rua = campo(aba, &DsPar, "DBEditParRua", "parrua", "Rua", 8, 44, 300);
    TDBEdit *nro = campo(aba, &DsPar, "DBEditParNro", "parnro", "Número", 312, 44, 60);
    TDBEdit *bai = campo(aba, &DsPar, "DBEditParBai", "parbai", "Bairro", 376, 44, 180);
    DBEditParCep = campo(aba, &DsPar, "DBEditParCep", "parcep", "CEP", 560, 44, 90);
    DBEditParMunCod = campo(aba, &DsPar, "DBEditParMunCod", "parmuncod", "Município", 8, 84, 70);
    EditMunDes = tformforn::descricao(aba, "EditMunDes", 104, 99, 220);
    EditMunUF = tformforn::descricao(aba, "EditMunUF", 328, 99, 30);
    DBEditParPaisCod = campo(aba, &DsPar, "DBEditParPaisCod", "parpaiscod", "País", 380, 84, 50);
    EditPaisDes = tformforn::descricao(aba, "EditPaisDes", 456, 99, 160);
    QList<TDBEdit *> contatos;
    const struct {
        const char *nome, *coluna, *titulo;
        int x, largura;
    } fones[] = {{"DBEditParDDDFone", "pardddfone", "DDD", 8, 30},  {"DBEditParFone", "parfone", "Fone", 42, 90},
                 {"DBEditParDDDFax", "pardddfax", "DDD", 136, 30},  {"DBEditParFax", "parfax", "Fax", 170, 90},
                 {"DBEditParDDDCel", "pardddcel", "DDD", 264, 30},  {"DBEditParCel", "parcel", "Celular", 298, 90}};
    for (const auto &f : fones)
        contatos << campo(aba, &DsPar, f.nome, f.coluna, f.titulo, f.x, 124, f.largura);
    DBEditParEmail = campo(aba, &DsPar, "DBEditParEmail", "paremail", "E-mail", 392, 124, 220);
    DBEditParWww = campo(aba, &DsPar, "DBEditParWww", "parwww", "Página", 616, 124, 266);
    // Both are kept in lower case, and a double click below opens them.
    for (TDBEdit *e : {DBEditParEmail, DBEditParWww})
        e->SetCharCase(ecLowerCase);
    tformforn::grupo(aba, &DsPar, "DBRGParSit", "Situação", "parsit", {QStringLiteral("Ativo"), QStringLiteral("Inativo")},
          {QStringLiteral("A"), QStringLiteral("I")}, 8, 164, 180);
    tformforn::grupo(aba, &DsPar, "DBRGParContrICMS", "Contribuinte ICMS", "parcontricms",
          {QStringLiteral("Contrib"), QStringLiteral("Não contrib"), QStringLiteral("Isento")},
          {QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("I")}, 196, 164, 300);
    kv::MarcaDoCampo(aba, &DsPar, "DBCBParConsFinal", "parconsfinal", "Consumidor Final", 504, 178);
    kv::MarcaDoCampo(aba, &DsForn, "DBCBFornSimples", "forn_simplesnacional", "Simples Nacional", 660, 178);

    // Purchasing data of the supplier.
    DBEditForPze = campo(aba, &DsForn, "DBEditForPze", "forpze", "Pz Entrega", 8, 214, 50);
    DBEditForPze->SetHint(QStringLiteral("Qtde. máxima de dias para se entregar um Pedido de Compra"));
    TDBEdit *margem = campo(aba, &DsForn, "DBEditForMargSegEst", "formargsegest", "Margem Segurança", 64, 214, 60);
    DBEditForCpg = campo(aba, &DsForn, "DBEditForCpg", "forcpg", "Condições de Pagamento", 162, 214, 160);
    TDBEdit *minimo =
        campo(aba, &DsForn, "DBEditForVlMinPedCompra", "fornvlminpedcompra", "Valor Mínimo Pedido", 328, 214, 100);
    auto *frete = tformforn::grupo(aba, &DsForn, "DBRGForTF", "Tipo de Frete", "fortf", {QStringLiteral("CIF"), QStringLiteral("FOB")},
                        {QStringLiteral("C"), QStringLiteral("F")}, 434, 214, 130);
    frete->SetHint(QStringLiteral("CIF: Frete pago pelo fornecedor    FOB: Frete pago pela empresa"));
    DBEditForTcCod = campo(aba, &DsForn, "DBEditForTcCod", "fortccod", "Cobrança", 570, 214, 50);
    EditTcDes = tformforn::descricao(aba, "EditTcDes", 646, 229, 236);
    DBEditForTForCod = campo(aba, &DsForn, "DBEditForTForCod", "fortforcod", "Tipo", 8, 254, 40);
    EditTForDes = tformforn::descricao(aba, "EditTForDes", 74, 269, 200);
    DBEditForDistriCod = campo(aba, &DsForn, "DBEditForDistriCod", "forn_distri_cod", "Distribuição", 300, 254, 50);
    EditDistriDes = tformforn::descricao(aba, "EditDistriDes", 376, 269, 200);
    DBEditForZonaCod = campo(aba, &DsForn, "DBEditForZonaCod", "fornzonacod", "Zona de Frete", 600, 254, 50);
    EditZonaDes = tformforn::descricao(aba, "EditZonaDes", 676, 269, 206);
    kv::RotuloEm(aba, "Mod. de Cobrança", 8, 294);
    // Its index is stored in forn_mod_cob_armaz. Index -1 means no mode, and QueryFornAfterScroll
    // sets it again whenever a supplier is shown.
    CBModCobranca = kv::ComboLista(aba, "CBModCobranca",
                                   {QStringLiteral("Palet"), QStringLiteral("Peso"), QStringLiteral("Volume"),
                                    QStringLiteral("% Nota Fiscal")},
                                   8, 309, 120);
    CBModCobranca->SetItemIndex(-1);
    // This label and its edit are shown only when the company's configuration enables the import
    // code (see FormShow).
    LabelCodFornImpor = kv::RotuloEm(aba, "Cód.Forn (Importação)", 140, 294);
    DBEditForCodFornImpor = kv::EditDoCampo(aba, &DsForn, "DBEditForCodFornImpor", "forncodfornimpor", 140, 309, 90);
    auto *rg = new TGroupBox(aba, QStringLiteral("RG"));
    rg->SetName(QStringLiteral("GBRG"));
    rg->setGeometry(240, 290, 420, 50);
    campo(rg, &DsPar, "DBEditParRG", "parrg", "RG", 30, 8, 130);
    // Issuing body and state are limited to 6 typed characters, whatever size the column has.
    tformforn::limita(campo(rg, &DsPar, "DBEditParRGOrg", "parrgorg", "Órgão", 166, 8, 70), 6);
    tformforn::limita(campo(rg, &DsPar, "DBEditParRGUF", "parrguf", "UF", 242, 8, 70), 6);
    campo(rg, &DsPar, "DBEditParRGDEmi", "parrgdemi", "Emissão", 318, 8, 100);
    // Both dates are read-only because QueryParBeforePost sets them from the server's time.
    campo(aba, &DsPar, "DBEditParDCad", "pardcad", "D. Cad.", 668, 294, 100)->SetReadOnly(true);
    campo(aba, &DsPar, "DBEditParDUA", "pardua", "D. Alt.", 774, 294, 108)->SetReadOnly(true);

    auto *zezuri = new TGroupBox(aba, QStringLiteral("Integração Zezuri"));
    zezuri->SetName(QStringLiteral("GBZezuri"));
    zezuri->setGeometry(8, 344, 430, 60);
    campo(zezuri, &DsForn, "DBEditForCodCont", "forcodcont", "Cód.Contábil", 8, 12, 100);
    TDBEdit *historico =
        campo(zezuri, &DsForn, "DBEditForCodHistCont", "forcodhistcont", "Cód.Histórico Contábil", 114, 12, 120);
    TDBEdit *sequencia = campo(zezuri, &DsForn, "DBEditForSeqCont", "forseqcont", "Seq.Contábil", 240, 12, 70);
    kv::MarcaDoCampo(zezuri, &DsPar, "DBCBParUsaExportZezuri", "parusaexportzezuri", "Usa Export. Zezuri", 316, 27);
    auto *contabil = new TGroupBox(aba, QStringLiteral("Dados Contabeis"));
    contabil->SetName(QStringLiteral("GBDadosContabeis"));
    contabil->setGeometry(444, 344, 438, 60);
    DBEditForContaId = campo(contabil, &DsForn, "DBEditForContaId", "forconta_id", "Conta", 8, 12, 50);
    EditContaDes = tformforn::descricao(contabil, "EditContaDes", 84, 27, 130);
    DBEditForCcId = campo(contabil, &DsForn, "DBEditForCcId", "forcc_id", "Centro de Custo", 222, 12, 50);
    EditCcDes = tformforn::descricao(contabil, "EditCcDes", 298, 27, 132);

    kv::RotuloEm(aba, "Condições de Negociação", 8, 410);
    // The memo is not bound to any column. Its text is read in QueryFornAfterScroll and written by
    // GravarCondicaoNegociacao only when it changed.
    MemoForCn = new TMemo(aba);
    MemoForCn->SetName(QStringLiteral("MemoForCn"));
    MemoForCn->setGeometry(8, 426, 874, 90);

    // The boleto data of the supplier as payee, and its bank account.
    QWidget *boleto = Abas[5];
    campo(boleto, &DsForn, "DBEditForBolAgCed", "forbolagced", "Agência do Cedente", 8, 8, 100);
    campo(boleto, &DsForn, "DBEditForBolDVAg", "forboldvag", "DV da Agência", 114, 8, 60);
    campo(boleto, &DsForn, "DBEditForBolCCCed", "forbolccced", "Conta C. do Cedente", 190, 8, 100);
    campo(boleto, &DsForn, "DBEditForBolDVCC", "forboldvcc", "DV da Conta", 296, 8, 60);
    campo(boleto, &DsForn, "DBEditForBolDesCed", "forboldesced", "Descrição do Cedente", 8, 48, 500);
    campo(boleto, &DsForn, "DBEditFornBolAgCedDes", "fornbolagceddes", "Descrição da Agência", 8, 88, 500);
    campo(boleto, &DsForn, "DBEditForBolLocalPag", "forbollocalpag", "Local de Pagamento", 8, 128, 500);
    QWidget *banco = Abas[6];
    campo(banco, &DsForn, "DBEditForTitularConta", "fortitularconta", "Titular da Conta", 8, 8, 500);
    DBEditForBanCod = campo(banco, &DsForn, "DBEditForBanCod", "forbancod", "Banco", 8, 48, 50);
    EditBanDes = tformforn::descricao(banco, "EditBanDes", 84, 63, 300);
    TDBEdit *agencia = campo(banco, &DsForn, "DBEditForAgencia", "foragencia", "Agência", 8, 88, 100);
    TDBEdit *conta = campo(banco, &DsForn, "DBEditForContaCorrente", "forcontacorrente", "Conta Corrente", 114, 88, 160);
    TDBEdit *operacao = campo(banco, &DsForn, "DBEditForOperacao", "foroperacao", "Operação", 280, 88, 80);
    operacao->SetHint(QStringLiteral("Somente Números"));
    campo(banco, &DsForn, "DBEditFornPix", "fornpix", "Pix", 8, 128, 376);

    // Typing rules of the numeric edits.
    tformforn::soDigitos(DBEditForPze, 4);
    // Margin up to 4 digits, and the accounting history and sequence codes up to 6. The payment
    // terms accept a ";"-separated list of days, and the CEP is digits only, with no limit on
    // length.
    tformforn::soDigitos(margem, 4);
    tformforn::soDigitos(historico, 6);
    tformforn::soDigitos(sequencia, 6);
    tformforn::soDigitos(DBEditForCpg, 0, true);
    tformforn::soDigitos(DBEditParCep, 0);
    // The bank fields take digits only, and the minimum order value takes numbers.
    for (TDBEdit *e : {agencia, conta, operacao})
        (new TCompCtrl(e))->AceitarDigitos();
    (new TCompCtrl(minimo))->AceitarNumeros();

    // Code fields with their lookups.
    const QString munCodigo = QStringLiteral("select mundes,munufsigla from mun where muncod=:0");
    const QString munBusca =
        QStringLiteral("select muncod,mundes,munufsigla from mun where mundes like :0 order by mundes");
    // The type statements are kept in variables because the listing's type filter on the Relação
    // tab uses them as well.
    const QString tipoCodigo = QStringLiteral("select tfordes from tforn where tforcod=:0");
    const QString tipoBusca = QStringLiteral("select tforcod,tfordes from tforn where tfordes like :0 order by tfordes");
    // Each entry adds a "..." button beside the code edit and a lookup that fills the description
    // boxes in alvos. Only the supplier type takes letters, since its codes are text such as "RE".
    const struct {
        QWidget *codigo;
        QList<QWidget *> alvos;
        QString porCodigo, busca;
        const char *botao;
        bool letras;
    } buscas[] = {
        {DBEditParMunCod, {EditMunDes, EditMunUF}, munCodigo, munBusca, "bbMun", false},
        {DBEditParPaisCod, {EditPaisDes}, QStringLiteral("select paisdes as Descricao from pais where paiscod=:0"),
         QStringLiteral("select paiscod as Codigo,paisdes as Descricao from pais where paisdes like :0 order by paisdes"),
         "bbPais", false},
        {DBEditForZonaCod, {EditZonaDes}, QStringLiteral("select zonades as Descricao from zona where zonacod=:0"),
         QStringLiteral("select zonacod as Codigo,zonades as Descricao from zona where zonades like :0 order by zonades"),
         "bbZona", false},
        {DBEditForTForCod, {EditTForDes}, tipoCodigo, tipoBusca, "bbTipoForn", true},
        {DBEditForTcCod, {EditTcDes}, QStringLiteral("select tcdes from tc where tccod=:0 and (tcdispcompra = 'S')  "),
         QStringLiteral("select tccod,tcdes from tc where (tcdispcompra = 'S')  and tcdes like :0 order by tcdes"), "bbTc",
         false},
        {DBEditForDistriCod, {EditDistriDes},
         QStringLiteral("select distri_des as Descricao from distri where distri_cod=:0"),
         QStringLiteral("select distri_cod as codigo ,distri_des as descricao from distri where distri_des like :0 order"
                        " by distri_des"),
         "bbDistri", false},
        {DBEditForBanCod, {EditBanDes}, QStringLiteral("select bandes AS Banco from ban where bancod=:0 "),
         QStringLiteral("select bancod as Codigo, bandes AS Banco from ban where bandes like :0 order by bandes "),
         "bbBanco", false},
        {DBEditForCcId, {EditCcDes},
         QStringLiteral("select cc_descricao as Descrição from centro_custo where cc_id =:0 and cc_nivel in (2,3)"),
         QStringLiteral("select cc_id as Código, cc_descricao as Descrição, cc_codigo as CodInterno from centro_custo"
                        " where cast(cc_descricao as varchar(254)) like :0 and cc_nivel in (2,3) order by cc_descricao"),
         "bbCentroCusto", false},
        {DBEditForContaId, {EditContaDes},
         QStringLiteral("select conta_descricao as Descrição from conta where conta_id =:0 "),
         QStringLiteral("select conta_id as Código, conta_descricao as Descrição from conta where"
                        " cast(conta_descricao as varchar(254)) like :0 order by conta_descricao"),
         "bbConta", false},
    };
    for (const auto &b : buscas) {
        TButton *pesquisa = kv::BotaoAoLado(b.codigo->parentWidget(), QString::fromLatin1(b.botao), QStringLiteral("..."),
                                              b.codigo);
        const TProvedorSQL p = tformforn::provedor([c = b.porCodigo] { return c; }, [s = b.busca] { return s; });
        auto *lookup = new TCriadorLookup(b.codigo, b.alvos, pesquisa, p);
        lookup->SoDigitos = !b.letras;
        // m_lookups lets ProvedorDe and ConfereCodigoFocado find a code edit's statements. Each
        // button joins m_controlesEdicao, which enables it only while the supplier is being
        // edited.
        m_lookups.emplace_back(b.codigo, p);
        m_controlesEdicao.push_back(pesquisa);
    }
    // The CNPJ query button is also enabled only while editing.
    m_controlesEdicao.push_back(bbConsultarCNPJ);

    // "Tributação": the entry tax group of each of the supplier's products.
    auto fornecedor = [this] { return codigoFornecedor(); };
    // The mappings get the supplier's code and edit state through these functions when they need
    // them, not as values copied now.
    auto editandoFornecedor = [this] { return editando(); };
    // Builds a group with a note-code edit and an entry-code edit, each with its "..." button and
    // a read-only description. It adds an optional "+" button and a four-column grid on the
    // detail's data source, and returns all of these controls for the mapping object.
    auto monta = [&](QWidget *pai, const char *prefixo, const char *rotuloNota, const char *rotuloEntrada,
                     const char *inserir, TEdit *&nota, TEdit *&notaDes, TEdit *&entrada, TEdit *&entradaDes,
                     TDBGrid *&grade, TDataSource *fonte, const char *const (&colunas)[4], const char *const (&titulos)[4],
                     const char *tituloGrupo) {
        auto *g = new TGroupBox(pai, QString::fromUtf8(tituloGrupo));
        g->SetName(QStringLiteral("GB%1").arg(QLatin1String(prefixo)));
        g->setGeometry(8, 4, 860, 96);
        const QString p = QString::fromLatin1(prefixo);
        auto edit = [&](const QString &nome, int x, int y, int largura, bool leitura) {
            auto *e = new TEdit(g);
            e->SetName(nome);
            e->setGeometry(x, y, largura, 22);
            e->SetReadOnly(leitura);
            return e;
        };
        kv::RotuloEm(g, rotuloNota, 8, 16);
        nota = edit(QStringLiteral("Edit%1Nota").arg(p), 8, 32, 60, false);
        auto *bNota = kv::BotaoAoLado(g, QStringLiteral("bb%1Nota").arg(p), QStringLiteral("..."), nota);
        notaDes = edit(QStringLiteral("Edit%1NotaDes").arg(p), 94, 32, 300, true);
        kv::RotuloEm(g, rotuloEntrada, 8, 56);
        entrada = edit(QStringLiteral("Edit%1Ent").arg(p), 8, 70, 60, false);
        auto *bEntrada = kv::BotaoAoLado(g, QStringLiteral("bb%1Ent").arg(p), QStringLiteral("..."), entrada);
        entradaDes = edit(QStringLiteral("Edit%1EntDes").arg(p), 94, 70, 300, true);
        TButton *botaoInserir = nullptr;
        // The "+" button exists only when a name is given; FTP passes nullptr and has none.
        if (inserir) {
            botaoInserir = new TButton(g, QStringLiteral("+"));
            botaoInserir->SetName(QString::fromLatin1(inserir));
            botaoInserir->setGeometry(400, 70, 30, 22);
        }
        grade = new TDBGrid(pai);
        grade->SetName(QStringLiteral("DBGrid%1").arg(p));
        grade->setGeometry(8, 106, 860, 360);
        grade->SetDataSource(fonte);
        for (int i = 0; i < 4; ++i)
            grade->AddColumn(QString::fromLatin1(colunas[i]))->Title()->SetCaption(QString::fromUtf8(titulos[i]));
        return kv::ControlesMapeamento{g, nota, notaDes, bNota, entrada, entradaDes, bEntrada, botaoInserir, grade};
    };
    const char *const colunasFTP[] = {"fptprocod", "prodes", "fptgtentrcod", "gtentr_des"};
    const char *const titulosFTP[] = {"Produto", ".", "Grupo Trib.", "."};
    const kv::ControlesMapeamento ftp =
        monta(Abas[1], "FTP", "Produto", "Grupo Trib. de Ent.", nullptr, EditProduto, EditProdutoDes, EditGrupoTrib,
              EditGrupoTribDes, DBGridFTP, &DsFTP, colunasFTP, titulosFTP, "Produtos do Fornecedor");
    // Only the products for which the supplier is registered in this company.
    const auto doFornecedor = [this] {
        // The company and supplier codes are numbers inserted when the statement is requested, so
        // the lookup always follows the supplier being shown.
        return QStringLiteral(" join fpe on procod = fpeprocod and fpeempparcod = %1 and fpeforparcod = %2 ")
            .arg(CodigoEmpresa)
            .arg(codigoFornecedor());
    };
    // FTP has no company column (the first name is nullptr): its rows are keyed by supplier and
    // product, and its query takes only the supplier as :0.
    MapeamentoFTP = std::make_unique<kv::MapeamentoFornecedor>(
        kv::DefinicaoMapeamento{nullptr, "fptforparcod", "fptprocod", "fptgtentrcod", "prodes", "gtentr_des", true,
                                nullptr, nullptr},
        &QueryFTP, ftp,
        tformforn::provedor([doFornecedor] { return QStringLiteral("select prodes as Descrição from pro") + doFornecedor()
                                         + QStringLiteral("where procod = :0 "); },
                 [doFornecedor] {
                     return QStringLiteral("select procod as Código,prodes as Descrição,proref as Referência from pro")
                            + doFornecedor() + QStringLiteral("where prodes like :0 order by Descrição");
                 }),
        tformforn::provedorFixo("select gtentr_des from gtentr where gtentrcod=:0",
                     "select gtentrcod,gtentr_des from gtentr where gtentr_des like :0 order by gtentr_des"),
        editandoFornecedor, fornecedor);

    // "Parâmetros de Tributação": the three reverse mappings.
    PageControl2 = new TPageControl(Abas[2]);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    PageControl2->SetAlign(alClient);
    const char *const subTitulos[] = {"CFOP Reverso", "CST PIS/COFINS Reverso", "CST IPI Reverso"};
    TTabSheet *sub[3];
    for (int i = 0; i < 3; ++i) {
        sub[i] = new TTabSheet(PageControl2, QString::fromUtf8(subTitulos[i]));
        sub[i]->SetName(QStringLiteral("TabSheetReverso%1").arg(i + 1));
    }
    const char *const colunasCFOP[] = {"cfoprevcfopcod", "cfopdes", "cfoprevcfopcodreverso", "cfop_reverso_des"};
    const char *const titulosCFOP[] = {"CFOP", ".", "CFOP Entr", "."};
    const kv::ControlesMapeamento cfop =
        monta(sub[0], "CFOP", "CFOP da Nota(Saída)", "CFOP Entrada(Entrada)", "bbinserirCFOP", EditCFOPNota,
              EditCFOPNotaDes, EditCFOPEnt, EditCFOPEntDes, DBGridCFOP, &DsCFOP_Reverso, colunasCFOP, titulosCFOP, "");
    bbinserirCFOP = cfop.inserir;
    const char *const colunasCST[] = {"cstrevcstcod", "cstdes", "cstrevcstreverso", "cst_reverso_des"};
    const char *const titulosCST[] = {"CST", ".", "CST Entrada", "."};
    const kv::ControlesMapeamento cst =
        monta(sub[1], "CST", "CST da Nota(Saída)", "CST Entrada(Entrada)", "bbInserirCST", EditCSTNota,
              EditCSTNotaDes, EditCSTEnt, EditCSTEntDes, DBGridCST, &DsCST_Reverso, colunasCST, titulosCST, "");
    bbInserirCST = cst.inserir;
    const char *const colunasIPI[] = {"cst_ipi_rev_cstcod", "cst_ipi_cst_des", "cst_ipi_rev_cstreverso",
                                      "cst_ipi_cst_reverso_des"};
    const kv::ControlesMapeamento ipi =
        monta(sub[2], "CSTIPI", "CST da Nota (Saída)", "CST Entrada(Entrada)", "Button1", EditCSTIPINota,
              EditCSTIPINotaDes, EditCSTIPIEnt, EditCSTIPIEntDes, DBGridCSTIPI, &DsCSTIPI_Reverso, colunasIPI,
              titulosCST, "");
    // The IPI grid reuses the CST titles, and its "+" button is named Button1.
    Button1 = ipi.inserir;

    // The output CFOP lookup allows only codes with cfopnat 'S', and the entry CFOP lookup only
    // codes with 'E'.
    MapeamentoCFOP = std::make_unique<kv::MapeamentoFornecedor>(
        kv::DefinicaoMapeamento{"cfoprevempparcod", "cfoprevforparcod", "cfoprevcfopcod", "cfoprevcfopcodreverso",
                                "cfopdes", "cfop_reverso_des", true,
                                "Preencha o CFOP de saída ( informado no XML da nota ).", "Preencha o CFOP de Entrada."},
        &QueryCFOP_Reverso, cfop,
        tformforn::provedorFixo("select cast(cfopdes as varchar(250)) as cfopdes from cfop where cfopcod=:0 and cfopnat = 'S' ",
                     "select cfopcod,cast(cfopdes as varchar(250)) as cfopdes from cfop where cfopdes like :0 and"
                     " cfopnat = 'S' order by cfopdes"),
        tformforn::provedorFixo("select cast(cfopdes as varchar(250)) as cfopdes from cfop where cfopcod=:0 and cfopnat = 'E' ",
                     "select cfopcod,cast(cfopdes as varchar(250)) as cfopdes from cfop where cfopdes like :0 and"
                     " cfopnat = 'E' order by cfopdes"),
        editandoFornecedor, fornecedor);
    // The PIS/COFINS situations of the company's tax regime.
    auto cstRegime = [](const char *naturezas, bool busca) {
        // Builds the statement at request time from the company's tax regime. The natures are
        // written into the text as a fixed SQL list; for example, ("('S','A')", false) gives "...
        // where cstpiscofins_cod=:0 and cstpiscofins_nat in ('S','A')".
        return [naturezas, busca] {
            const QString juncao = QStringLiteral(" from cstpiscofins join regtrib on regtribcod = cstpiscofins_regtribcod"
                                                  " join emp on empregtribcod = regtribcod and empparcod = %1 ")
                                       .arg(CodigoEmpresa);
            const QString natureza = QStringLiteral(" and cstpiscofins_nat in %1").arg(QLatin1String(naturezas));
            if (busca)
                return QStringLiteral("select cstpiscofins_cod as CST,cstpiscofins_descricao AS DESCRICAO") + juncao
                       + QStringLiteral("where cstpiscofins_descricao like :0") + natureza
                       + QStringLiteral(" order by cstpiscofins_descricao;");
            return QStringLiteral("select cstpiscofins_descricao") + juncao + QStringLiteral("where cstpiscofins_cod=:0")
                   + natureza;
        };
    };
    // Output PIS/COFINS situations are those of nature S or A, and entry situations those of
    // nature E or A; A appears on both sides.
    MapeamentoCST = std::make_unique<kv::MapeamentoFornecedor>(
        kv::DefinicaoMapeamento{"cstrevempparcod", "cstrevforparcod", "cstrevcstcod", "cstrevcstreverso", "cstdes",
                                "cst_reverso_des", false, "Preencha o CST ICMS de saída ( informado no XML da nota ).",
                                "Preencha o CST ICMS de Entrada."},
        &QueryCST_Reverso, cst, tformforn::provedor(cstRegime("('S','A')", false), cstRegime("('S','A')", true)),
        tformforn::provedor(cstRegime("('E','A')", false), cstRegime("('E','A')", true)), editandoFornecedor, fornecedor);
    // Outgoing IPI situations are 50 and above, incoming ones below.
    MapeamentoCSTIPI = std::make_unique<kv::MapeamentoFornecedor>(
        kv::DefinicaoMapeamento{"cst_ipi_rev_empparcod", "cst_ipi_rev_forparcod", "cst_ipi_rev_cstcod",
                                "cst_ipi_rev_cstreverso", "cst_ipi_cst_des", "cst_ipi_cst_reverso_des", false,
                                "Preencha o CST IPI de saída ( informado no XML da nota ).",
                                "Preencha o CST IPI de Entrada."},
        &QueryCSTIPI_Reverso, ipi,
        tformforn::provedorFixo("select cst_ipides AS DESCRICAO  from cst_ipi where cst_ipicod=:0 and cast(cst_ipicod as integer)"
                     " >= 50 ",
                     "select cst_ipicod as CST,cst_ipides AS DESCRICAO  from cst_ipi where cst_ipides like :0 and"
                     " cast(cst_ipicod as integer) >= 50 order by cst_ipides;"),
        tformforn::provedorFixo("select cst_ipides AS DESCRICAO from cst_ipi where cst_ipicod=:0 and cast(cst_ipicod as integer)"
                     " < 50 ",
                     "select cst_ipicod as CST,cst_ipides AS DESCRICAO  from cst_ipi where cst_ipides like :0 and"
                     " cast(cst_ipicod as integer) < 50 order by cst_ipides;"),
        editandoFornecedor, fornecedor);

    // "Representantes".
    DBGrid3 = new TDBGrid(Abas[3]);
    DBGrid3->SetName(QStringLiteral("DBGrid3"));
    DBGrid3->SetAlign(alClient);
    DBGrid3->SetDataSource(&DsFornRep);
    const char *const colunasRep[][2] = {{"fornrep_repparcod", "Código"}, {"rep_des", "Razao"},
                                         {"rep_fan", "Fantasia"},        {"rep_cel", "Celular"},
                                         {"rep_fone", "Fone"},           {"rep_fax", "Fax"},
                                         {"rep_email", "Email"}};
    // Only the code column can be edited; the other columns show what was read from the partner
    // row.
    for (int i = 0; i < int(std::size(colunasRep)); ++i) {
        TColumn *coluna = DBGrid3->AddColumn(QString::fromLatin1(colunasRep[i][0]));
        coluna->Title()->SetCaption(QString::fromUtf8(colunasRep[i][1]));
        // What the grid shows of the representative is read from its
        // partner row: typed there it would be stored nowhere.
        coluna->SetReadOnly(i > 0);
    }

    // "Relação".
    QWidget *relacao = Abas[4];
    kv::RotuloEm(relacao, "Tipo", 8, 4);
    EditTipo = new TEdit(relacao);
    EditTipo->SetName(QStringLiteral("EditTipo"));
    EditTipo->setGeometry(8, 19, 40, 22);
    EditTipo->SetCharCase(ecUpperCase);
    TButton *bbTipo = kv::BotaoAoLado(relacao, QStringLiteral("bbTipo"), QStringLiteral("..."), EditTipo);
    // Lets the listing filter by supplier type, using the same statements as the type field and
    // accepting letters.
    EditTipoDes = tformforn::descricao(relacao, "EditTipoDes", 74, 19, 200);
    (new TCriadorLookup(EditTipo, {EditTipoDes}, bbTipo, tformforn::provedor([tipoCodigo] { return tipoCodigo; },
                                                                  [tipoBusca] { return tipoBusca; })))
        ->SoDigitos = false;
    kv::RotuloEm(relacao, "Situação", 284, 4);
    ComboSit = kv::ComboLista(relacao, "ComboSit",
                              {QStringLiteral("Ativo"), QStringLiteral("Inativo"), QStringLiteral("Todos")}, 284, 19,
                              100);
    kv::RotuloEm(relacao, "Ordem", 390, 4);
    CBOrdem = kv::ComboLista(relacao, "CBOrdem", {QStringLiteral("Código"), QStringLiteral("Descrição")}, 390, 19, 100);
    bbSelQui = tformforn::botaoTexto(relacao, "bbSelQui", "Selecionar", 500, 17, 90);
    RadioGroup1 = new TRadioGroup(relacao, QString());
    RadioGroup1->SetName(QStringLiteral("RadioGroup1"));
    RadioGroup1->SetItems({QStringLiteral("Sintético"), QStringLiteral("Analítico")});
    RadioGroup1->SetColumns(2);
    RadioGroup1->setGeometry(600, 4, 180, 40);
    // Sintético (index 0) is the default; Analítico (index 1) picks the detailed report in
    // bbImprTitCobClick.
    RadioGroup1->SetItemIndex(0);
    bbImprTitCob = tformforn::botaoTexto(relacao, "bbImprTitCob", "Imprimir", 786, 4, 90);
    BitBtn2 = tformforn::botaoTexto(relacao, "BitBtn2", "Exportar", 786, 32, 90);
    DBGridRel = new TDBGrid(relacao);
    DBGridRel->SetName(QStringLiteral("DBGridRel"));
    DBGridRel->setGeometry(8, 64, 870, 380);
    DBGridRel->SetReadOnly(true);
    DBGridRel->SetDataSource(&DsRelFor);
    const char *const colunasRel[][2] = {
        {"parcod", "Fornecedor"}, {"pardes", "Descrição"}, {"parfan", "Fantasia"}, {"parcnpjcpf", "CNPJ/CPF"},
        {"fortforcod", "Tipo"},   {"parierg", "I.E."},     {"par_inscr_produtor", "I.P."},
        {"end", "Endereço"},      {"mundes", "Município"}, {"munufsigla", "UF"},   {"parcep", "CEP"},
        {"parfone", "Fone"},      {"parfax", "Fax"}};
    for (const auto &c : colunasRel)
        DBGridRel->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    // FindField is used because only the listed columns that the statement actually returns get a
    // label.
    QRelFor.AfterOpen = [colunasRel](TDataSet *ds) {
        // The export's first line names the columns as the grid does.
        for (const auto &c : colunasRel)
            if (TField *f = ds->FindField(QString::fromLatin1(c[0])))
                f->SetDisplayLabel(QString::fromUtf8(c[1]));
    };
    // Shows how many rows the last listing selection returned.
    PanelQtde = new TPanel(relacao);
    PanelQtde->SetName(QStringLiteral("PanelQtde"));
    PanelQtde->setGeometry(8, 448, 870, 24);

    // Dataset handlers.
    QueryPar.AfterOpen = [this](TDataSet *ds) {
        kv::RotulaCampos(ds, tformforn::kObrigatoriosPar);
        // The code is shown as eight digits; for example, 42 appears as 00000042.
        ds->FieldByName(QStringLiteral("parcod"))->SetDisplayFormat(QStringLiteral("00000000"));
        ds->FieldByName(QStringLiteral("parcnpjcpf"))->OnChange = [this](TField *f) {
            const QString valor = f->AsString();
            // No check for an empty document, the "*" of a supplier without a document, or
            // fourteen zeros; any other value goes to ValidaDocumentoCadastro.
            if (!valor.isEmpty() && valor != QLatin1String("*") && valor != QLatin1String("00000000000000"))
                ValidaDocumentoCadastro(&DsPar, &QueryForn);
        };
    };
    QueryForn.AfterOpen = [](TDataSet *ds) {
        kv::RotulaCampos(ds, tformforn::kObrigatoriosForn);
        kv::RotulaCampos(ds, tformforn::kRotulosForn);
        ds->FieldByName(QStringLiteral("forparcod"))->SetDisplayFormat(QStringLiteral("00000000"));
        // The delivery term is shown as four digits; for example, 7 appears as 0007.
        ds->FieldByName(QStringLiteral("forpze"))->SetDisplayFormat(QStringLiteral("0000"));
    };
    QueryPar.OnNewRecord = [this](TDataSet *d) { QueryParNewRecord(d); };
    QueryPar.BeforePost = [this](TDataSet *d) { QueryParBeforePost(d); };
    QueryPar.AfterScroll = [this](TDataSet *d) { QueryParAfterScroll(d); };
    // Inserting a partner always inserts its supplier row. The edit handler below starts editing
    // the supplier only when its query is open and not already being edited, so it never restarts
    // an edit already in progress.
    QueryPar.AfterInsert = [this](TDataSet *) { QueryForn.Insert(); };
    QueryPar.AfterEdit = [this](TDataSet *) {
        if (QueryForn.Active() && !kv::EmEdicao(&QueryForn))
            QueryForn.Edit();
    };
    QueryPar.AfterCancel = [this](TDataSet *) {
        if (kv::EmEdicao(&QueryForn))
            QueryForn.Cancel();
    };
    QueryForn.OnNewRecord = [this](TDataSet *d) { QueryFornNewRecord(d); };
    QueryForn.BeforePost = [this](TDataSet *d) { QueryFornBeforePost(d); };
    QueryForn.AfterScroll = [this](TDataSet *d) { QueryFornAfterScroll(d); };
    // Every state change of the supplier's data source refreshes the toolbar and the edit
    // controls.
    DsForn.OnStateChange = [this](TDataSource *s) { DsFornStateChange(s); };

    // Representative links: rows come and go only while the supplier is
    // being inserted or edited; a new one belongs to the supplier shown (0
    // for a new supplier, replaced at save).
    QFornRep.BeforeInsert = [this](TDataSet *) {
        // Abort stops the insert without a message.
        if (!editando())
            Abort();
    };
    QFornRep.OnNewRecord = [this](TDataSet *ds) {
        // The link takes the partner's current code, which is 0 for a supplier not yet saved;
        // grava puts the real code in.
        ds->FieldByName(QStringLiteral("fornrep_forparcod"))
            ->SetAsInteger(QueryPar.FieldByName(QStringLiteral("parcod"))->AsInteger());
    };
    QFornRep.BeforePost = [this](TDataSet *d) { QFornRepBeforePost(d); };
    QFornRep.BeforeDelete = [this](TDataSet *d) { QFornRepBeforeDelete(d); };
    // The lookup is attached to the grid's first column, the representative code, and fills the
    // other columns.
    m_lookupRepresentantes = std::make_unique<TCriadorLookupGrid>(DBGrid3);
    {
        // The same column list is used for the statement by code and for the search; par is joined
        // as reppar through the representative's code.
        const QString colunas = QStringLiteral(
            "reppar.pardes as Descricao ,reppar.parfan as Fantasia ,cast(reppar.pardddcel ||' '|| reppar.parcel as"
            " varchar) as Celular ,cast(reppar.pardddfone ||' '|| reppar.parfone as varchar) as Fone ,"
            "cast(reppar.pardddfax ||' '|| reppar.parfax as varchar) as Fax ,reppar.paremail as Email from rep join par"
            " reppar on repparcod=parcod");
        // The representative's columns exist before the first opening, so
        // the lookup fills the same fields whatever row is shown.
        QList<TField *> alvos;
        for (const char *nome : {"rep_des", "rep_fan", "rep_cel", "rep_fone", "rep_fax", "rep_email"})
            alvos << QFornRep.AddField(QString::fromLatin1(nome), ftString, fkData, 254);
        m_lookupRepresentantes->AdicionarColuna(
            DBGrid3->Columns(0),
            [colunas](QObject *, int, quint8 tipo, QString &sql) {
                // The integer argument is not used; type 1 finds a representative by code and type
                // 2 searches by name.
                if (tipo == 1)
                    sql = QStringLiteral("select ") + colunas + QStringLiteral(" where parcod = :0 ");
                else if (tipo == 2)
                    sql = QStringLiteral("select repparcod as Codigo ,") + colunas
                          + QStringLiteral(" where pardes like :0 order by pardes");
            },
            alvos);
    }
    // The grid's own keys for its rows: Insert, or Down past the last row,
    // adds one; Ctrl+Delete removes the current one.
    DBGrid3->OnKeyDown = [this](TObject *, quint16 &k, TShiftState shift) {
        // Counts as the last row when the grid is empty or the current record is the last one.
        const bool ultima = QFornRep.IsEmpty() || QFornRep.RecNo() == QFornRep.RecordCount();
        // Down adds a row only at the last row and when no row is being edited. Setting the key to
        // 0 keeps the grid from handling it a second time.
        if (k == VK_INSERT || (k == VK_DOWN && ultima && !kv::EmEdicao(&QFornRep))) {
            k = 0;
            QFornRep.Append();
        } else if (k == VK_DELETE && (shift & ssCtrl) && !QFornRep.IsEmpty()) {
            k = 0;
            QFornRep.Delete();
        }
    };

    // Form handlers.
    DBEditForCpg->OnExit = [this](TObject *s) {
        SaiCampo(s);
        // The payment terms are normalized by PrazosDoCampo when the field is left;
        // QueryParBeforePost does it again, because a save can happen without leaving the field.
        TField *prazos = QueryForn.FieldByName(QStringLiteral("forcpg"));
        if (kv::EmEdicao(&QueryForn) && !prazos->AsString().isEmpty())
            prazos->SetAsString(kv::PrazosDoCampo(prazos->AsString(), prazos));
    };
    DBEditParCNPJCPF->OnEnter = [this](TObject *s) {
        EntraCampo(s);
        // The mask is removed while editing, so the number is typed as plain characters.
        if (editando())
            QueryPar.FieldByName(QStringLiteral("parcnpjcpf"))->SetEditMask(QString());
        // Remembers the number as it was on entry; DBEdit1Exit compares against it to decide
        // whether to query the registry.
        m_documentoLido = SoDigitos(QueryPar.FieldByName(QStringLiteral("parcnpjcpf"))->AsString());
    };
    // Leaving any of these fields runs DBEdit1Exit, which refreshes the code descriptions and may
    // query the CNPJ.
    QList<TDBEdit *> saidas{DBEditParCNPJCPF, DBEditParIERG, des, fan, rua, nro, bai, DBEditParEmail, DBEditParWww};
    saidas << contatos;
    for (TDBEdit *e : saidas)
        e->OnExit = [this](TObject *s) { DBEdit1Exit(s); };
    MemoForCn->OnExit = [this](TObject *s) { DBEdit1Exit(s); };
    DBEditParCep->OnExit = [this](TObject *s) { DBEdit13Exit(s); };
    bbConsultarCNPJ->OnClick = [this](TObject *s) { bbCNPJClick(s); };
    DBEditParWww->OnDblClick = [this](TObject *) { AbreURL(DBEditParWww->Text().trimmed(), QStringLiteral("H")); };
    DBEditParEmail->OnDblClick = [this](TObject *) { AbreURL(DBEditParEmail->Text().trimmed(), QStringLiteral("E")); };
    bbSelQui->OnClick = [this](TObject *s) { bbSelQuiClick(s); };
    bbImprTitCob->OnClick = [this](TObject *s) { bbImprTitCobClick(s); };
    BitBtn2->OnClick = [this](TObject *s) { BitBtn2Click(s); };

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyPress = [this](TObject *s, QChar &k) {
        // Enter in the product's tax group writes the row instead of moving on.
        if (k == QChar(13) && MapeamentoFTP && MapeamentoFTP->EntradaFocada())
            return;
        TFormBase::FormKeyPress(s, k);
    };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) {
        // Escape is handled here only while the partner is being edited. Its key is set to 0 so
        // that TFormBase does not handle it as well.
        if (k == VK_ESCAPE && kv::EmEdicao(&QueryPar)) {
            k = 0;
            // Only an answer of 6 cancels. Any other answer keeps editing and refreshes the mask,
            // code and descriptions through QueryParAfterScroll.
            if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
                Cancelar();
            else
                QueryParAfterScroll(&QueryPar);
            return;
        }
        TFormBase::FormKeyDown(s, k, shift);
    };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(34); };
    tbSair->OnClick = [this](TObject *) { Close(); };

    // Fills PodeIncluir, PodeAlterar and PodeExcluir, which the toolbar state and the registration
    // use.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);

    // Registers this form as the open supplier register, with its rights and a way to store the
    // negotiation condition from outside. FormClose and the destructor withdraw the registration.
    kv::CadastroAberto aberto;
    aberto.cadastro = kv::CadastroParceiro::Fornecedor;
    aberto.form = this;
    aberto.incluir = PodeIncluir;
    aberto.excluir = PodeExcluir;
    aberto.alterar = PodeAlterar;
    aberto.GravarCondicaoNegociacao = [this] { GravarCondicaoNegociacao(); };
    kv::RegistraCadastroParceiro(aberto);

    PageControl1->SetActivePageIndex(0);
    PageControl2->SetActivePageIndex(0);
    // QueryPar opens first. CarregaFornecedor(0) then loads an empty supplier, which reopens the
    // partner and the details with code 0.
    QueryPar.Open();
    CarregaFornecedor(0);
}

TFormForn::~TFormForn()
{
    // The registration is removed only if it belongs to this form, so another supplier screen's
    // entry stays in place.
    if (const kv::CadastroAberto *aberto = kv::CadastroParceiroAberto(kv::CadastroParceiro::Fornecedor);
        aberto && aberto->form == this)
        kv::RetiraCadastroParceiro(kv::CadastroParceiro::Fornecedor);
    if (FormForn == this)
        FormForn = nullptr;
}

void TFormForn::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    PageControl1->SetActivePageIndex(0);
    PageControl2->SetActivePageIndex(0);
    // The import code is shown only when the company's configuration holds "S"; any other value or
    // no row hides it.
    const bool importacao =
        RetornaValor(QStringLiteral("select conf_usa_forncodfornimpor from conf where confempparcod = :0"),
                     CodigoEmpresa)
            .toString()
        == QLatin1String("S");
    LabelCodFornImpor->SetVisible(importacao);
    DBEditForCodFornImpor->SetVisible(importacao);
    // After the base setup, everything is reloaded with no supplier shown.
    IniciaForm(this, &DsForn);
    CarregaFornecedor(0);
}

void TFormForn::FormClose(TObject *Sender, TCloseAction &Action)
{
    // A save refused keeps the screen open as typed.
    if (!kv::ConfirmaFechamento(
            kv::EmEdicao(&QueryPar),
            [this] {
                tbGravarClick(tbGravar);
                // Counts as saved only when the partner left edit state. A refused save keeps it
                // in edit state, so the close does not go ahead.
                return !kv::EmEdicao(&QueryPar);
            },
            [this] { Cancelar(); })) {
        Action = caNone;
        return;
    }
    // The supplier query is closed and the registration withdrawn before the base form finishes
    // the close.
    QueryForn.Close();
    kv::RetiraCadastroParceiro(kv::CadastroParceiro::Fornecedor);
    TFormBase::FormClose(Sender, Action);
}

bool TFormForn::fornecedorCarregado() const
{
    // A new supplier still carrying code 0 does not count as loaded, so Alterar and Excluir ignore
    // it.
    return QueryForn.Active() && !QueryForn.IsEmpty() && codigoFornecedor() > 0;
}

int TFormForn::codigoFornecedor() const
{
    // Gives 0 when the supplier query is closed or empty.
    return QueryForn.Active() && !QueryForn.IsEmpty()
               ? QueryForn.FieldByName(QStringLiteral("forparcod"))->AsInteger()
               : 0;
}

bool TFormForn::editando() const
{
    // Edit state follows the supplier row. The partner row is put into the same state by its
    // insert, edit and cancel handlers.
    return kv::EmEdicao(&QueryForn);
}

TProvedorSQL TFormForn::ProvedorDe(QWidget *codigo) const
{
    for (const auto &l : m_lookups)
        if (l.first == codigo)
            return l.second;
    // An empty provider means the widget is not one of the registered code edits.
    return {};
}

void TFormForn::DsFornStateChange(TDataSource *)
{
    const bool ed = editando();
    // The toolbar follows both whether the supplier is being edited and whether a saved supplier
    // is loaded.
    kv::HabilitaBarraPadrao(this, ed, fornecedorCarregado(), PodeIncluir, PodeAlterar, PodeExcluir);
    for (QWidget *w : m_controlesEdicao)
        w->setEnabled(ed);
    CBModCobranca->SetEnabled(ed);
    MemoForCn->SetReadOnly(!ed);
    for (kv::MapeamentoFornecedor *m : {MapeamentoCFOP.get(), MapeamentoCST.get(), MapeamentoCSTIPI.get(),
                                         MapeamentoFTP.get()})
        if (m)
            m->Habilita(ed);
    // The representative grid starts editing by itself only while the supplier is being edited;
    // otherwise it is read-only.
    DsFornRep.AutoEdit = ed;
    DBGrid3->SetReadOnly(!ed);
    // A valid stored number is not changed while altering; an invalid one
    // can be corrected.
    if (QueryPar.Active()) {
        // The document's lock is worked out again each time the state changes, from the stored row
        // and the supplier's state.
        TField *documento = QueryPar.FieldByName(QStringLiteral("parcnpjcpf"));
        const bool travado = DocumentoParceiroTravado(QueryPar, &QueryForn);
        documento->SetReadOnly(travado);
        DBEditParCNPJCPF->SetReadOnly(travado);
    }
}

void TFormForn::abreDetalhes(int codigo)
{
    // Representatives and product tax groups depend only on the supplier. Code 0 opens them on the
    // supplier-0 rows where a new supplier's added rows are kept until it is saved.
    for (TQuery *q : {&QFornRep, &QueryFTP}) {
        q->Close();
        q->Params[0].SetAsInteger(codigo);
        q->Open();
    }
    // The reverse mappings belong to the current company as well as the supplier: :0 is the
    // company and :1 the supplier.
    for (TQuery *q : {&QueryCFOP_Reverso, &QueryCST_Reverso, &QueryCSTIPI_Reverso}) {
        q->Close();
        q->Params[0].SetAsInteger(CodigoEmpresa);
        q->Params[1].SetAsInteger(codigo);
        q->Open();
    }
}

// The memo and the last-read condition are cleared, so the first save writes the typed condition.
// The details are opened on 0 before Insert so that new rows go into them; Insert also inserts the
// supplier row through AfterInsert.
void TFormForn::tbNovoClick(TObject *)
{
    MemoForCn->Clear();
    m_condicaoLida.clear();
    CBModCobranca->SetItemIndex(-1);
    abreDetalhes(0);
    QueryPar.Insert();
    for (TEdit *e : {EditMunDes, EditMunUF, EditPaisDes, EditTForDes, EditDistriDes, EditTcDes, EditZonaDes, EditCcDes,
                     EditContaDes, EditBanDes})
        e->Clear();
    PanelCodigo->SetCaption(QString());
    PageControl1->SetActivePageIndex(0);
}

void TFormForn::tbAlterarClick(TObject *)
{
    // Editing the partner also puts the supplier row into edit through AfterEdit.
    if (fornecedorCarregado())
        QueryPar.Edit();
}

void TFormForn::QueryParNewRecord(TDataSet *DataSet)
{
    TField *documento = DataSet->FieldByName(QStringLiteral("parcnpjcpf"));
    // The document starts cleared and without a mask. The code stays 0 until QueryParBeforePost
    // draws one, and the situation starts as active.
    LimpaCodigo(documento);
    documento->SetEditMask(QString());
    DataSet->FieldByName(QStringLiteral("parcod"))->SetAsInteger(0);
    DataSet->FieldByName(QStringLiteral("parsit"))->SetAsString(QStringLiteral("A"));
    // The last-read number is cleared, so the first 14-digit number typed starts a registry query
    // when the field is left.
    m_documentoLido.clear();
}

void TFormForn::QueryFornNewRecord(TDataSet *DataSet)
{
    // A new supplier row copies the partner's code, which is 0 for a partner not yet saved, and
    // starts with freight "F".
    DataSet->FieldByName(QStringLiteral("forparcod"))->SetValue(QueryPar.FieldByName(QStringLiteral("parcod"))->Value());
    DataSet->FieldByName(QStringLiteral("fortf"))->SetAsString(QStringLiteral("F"));
}

void TFormForn::QueryParBeforePost(TDataSet *DataSet)
{
    auto f = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome)); };
    // A new supplier whose first write was refused is posted again in edit
    // state, but it is still new.
    const bool inserindo = DataSet->State() == dsInsert || DataSet->UpdateStatus() == usInserted;
    TField *documento = f("parcnpjcpf");
    // The document is normalized only for a new partner, and the "*" marker is kept. For example,
    // "12.345.678/0001-90" becomes "12345678000190".
    if (inserindo && documento->AsString() != QLatin1String("*")) {
        const QString limpo = SoAlfanumericos(documento->AsString()).toUpper();
        if (limpo != documento->AsString())
            documento->SetAsString(limpo);
    }
    const QDateTime agora = DataHoraServidor();
    // The change date is set on every post, the registration date only for a new partner, and both
    // come from the server's clock.
    f("pardua")->SetAsDateTime(agora);
    if (inserindo)
        f("pardcad")->SetAsDateTime(agora);

    kv::ExigeCampos(DataSet, tformforn::kObrigatoriosPar);
    // The supplier row is posted from inside the partner's post, so its errors stop the same save.
    // Its payment terms are normalized first.
    if (kv::EmEdicao(&QueryForn)) {
        TField *prazos = QueryForn.FieldByName(QStringLiteral("forcpg"));
        if (!prazos->AsString().isEmpty())
            prazos->SetAsString(kv::PrazosDoCampo(prazos->AsString(), prazos));
        QueryForn.Post();
    }
    // The municipality code must exist in mun. The error names the field, so the screen can show
    // where to correct it.
    if (!ExisteRegistro(QStringLiteral("select muncod from mun where muncod = :0"), f("parmuncod")->AsInteger()))
        throw TExcecaoDataSet(QStringLiteral("Não foi encontrado um município com o código informado."),
                              f("parmuncod"), true);
    ValidaEGeraSQL(&DsPar, QStringLiteral("par"), QStringLiteral("parcod"));
    // A code is drawn only while parcod is still 0 or less. A retry after a refused write keeps
    // the code from the first attempt, which tbGravarClick also keeps through MantemChave.
    if (inserindo && f("parcod")->AsInteger() <= 0)
        f("parcod")->SetAsInteger(kv::NovoCodigoParceiro());
}

void TFormForn::QueryFornBeforePost(TDataSet *DataSet)
{
    auto f = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome)); };
    if (f("forpze")->IsNull())
        throw TExcecaoDataSet(QStringLiteral("Preencha o campo Prazo de Entrega."), f("forpze"), true);
    if (f("fortforcod")->AsString().trimmed().isEmpty())
        throw TExcecaoDataSet(QStringLiteral("Preencha o campo Tipo."), f("fortforcod"), true);
    // The combo's index is written only when a mode is chosen and differs from the stored one; -1
    // leaves the column as it is.
    if (const int modo = CBModCobranca->ItemIndex(); modo >= 0 && f("forn_mod_cob_armaz")->AsInteger() != modo)
        f("forn_mod_cob_armaz")->SetAsInteger(modo);

    // A CNPJ supplier's state registration must be valid for the state of
    // its municipality.
    if (QueryPar.FieldByName(QStringLiteral("parcnpjcpf"))->AsString().size() > 11) {
        // The state comes from the partner's municipality. The check applies only to documents
        // longer than 11 characters: a 14-digit CNPJ is checked, an 11-digit CPF is not.
        const QString uf = RetornaValor(QStringLiteral("select munufsigla from mun where muncod = :0"),
                                        QueryPar.FieldByName(QStringLiteral("parmuncod"))->AsInteger())
                               .toString();
        TField *inscricao = QueryPar.FieldByName(QStringLiteral("parierg"));
        if (InscricaoEstadualInvalida(inscricao->AsString(), uf))
            throw TExcecaoDataSet(QStringLiteral("Inscrição Estadual para Entrega está Inválida para o estado ") + uf
                                      + QStringLiteral("."),
                                  inscricao, true);
    }
    // Open edits in the product tax groups and representatives are posted before the supplier row,
    // so their own checks also run within this save.
    for (TQuery *q : {&QueryFTP, &QFornRep})
        if (kv::EmEdicao(q))
            q->Post();
    // The key must be a column of a new row's statement: the partner code
    // is set only after the partner row was applied.
    if (f("forparcod")->IsNull())
        f("forparcod")->SetAsInteger(0);
    kv::ExigeCampos(DataSet, tformforn::kObrigatoriosForn);
    // Runs after the required-field check, so the SQL is built only for a complete row.
    ValidaEGeraSQL(&DsForn, QStringLiteral("forn"), QStringLiteral("forparcod"));
}

void TFormForn::QFornRepBeforePost(TDataSet *DataSet)
{
    // A link with no representative, or code 0, is refused with a message, and Abort leaves the
    // row in edit.
    if (DataSet->FieldByName(QStringLiteral("fornrep_repparcod"))->AsInteger() <= 0) {
        Mensagem(QStringLiteral("O código do representante não pode ser menor ou igual a zero."), 4);
        Abort();
    }
}

void TFormForn::QFornRepBeforeDelete(TDataSet *DataSet)
{
    // Links are removed only while the supplier is being edited, and only on an answer of 6.
    if (!editando())
        Abort();
    if (Mensagem(QStringLiteral("Tem certeza que deseja retirar \no Representante :")
                     + DataSet->FieldByName(QStringLiteral("rep_des"))->AsString()
                     + QStringLiteral(" deste fornecedor?"),
                 16)
        != 6)
        Abort();
}

void TFormForn::tbGravarClick(TObject *)
{
    if (!kv::EmEdicao(&QueryPar))
        return;
    // Read before the post changes the state. UpdateStatus also catches a new supplier whose
    // earlier write was refused and which is being posted again from edit state.
    const bool inserindo = QueryForn.State() == dsInsert || QueryForn.UpdateStatus() == usInserted;
    // Nothing stored gives the supplier back as typed, a new one still new,
    // with the code its post drew for another attempt.
    kv::TelaDigitada digitada(this, {&QueryPar, &QueryForn, &QueryFTP, &QFornRep, &QueryCFOP_Reverso,
                                     &QueryCST_Reverso, &QueryCSTIPI_Reverso});
    digitada.Guarda(m_condicaoLida);
    digitada.MantemChave(QueryPar, QStringLiteral("parcod"));
    // The save stops here when the code in the focused edit does not pass the check.
    if (!kv::ConfereCodigoFocado(this, m_lookups))
        return;
    TField *documento = QueryPar.FieldByName(QStringLiteral("parcnpjcpf"));
    const QString tipo = QueryForn.FieldByName(QStringLiteral("fortforcod"))->AsString().trimmed().toUpper();
    // A reseller (type "RE") must have a real document, not the "*" marker.
    if (documento->AsString() == QLatin1String("*") && tipo == QLatin1String("RE")) {
        Mensagem(QStringLiteral("É obrigatório o campo C.N.P.J./C.P.F. quando fornecedor for do tipo Revenda."), 4);
        return;
    }
    // Services and consumption suppliers may have no document.
    if ((tipo == QLatin1String("SE") || tipo == QLatin1String("CO")) && documento->AsString().trimmed().isEmpty())
        documento->SetAsString(QStringLiteral("*"));
    try {
        // A field error is shown on its page, an abort ends the save silently, and any other
        // library error is shown as a message. In every case nothing is applied.
        QueryPar.Post();
    } catch (const TExcecaoDataSet &e) {
        TratarExcecaoDataSet(e, PageControl1);
        return;
    } catch (const EAbort &) {
        return;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    // The typed state is marked as stored only when grava wrote everything.
    if (grava(inserindo))
        digitada.Gravada();
}

void TFormForn::GravarCondicaoNegociacao()
{
    const QString texto = MemoForCn->Text();
    // Writes only when the text differs from what was last read or saved, and it does so directly
    // in forn by supplier code. grava calls it inside its transaction, and the registration calls
    // it from outside.
    if (texto == m_condicaoLida)
        return;
    ExecutaSQL(QStringLiteral("update forn set forcn = :0 where forparcod = :1"),
               QVariantList{texto, codigoFornecedor()});
    m_condicaoLida = texto;
}

bool TFormForn::grava(bool inserindo)
{
    // After the post, parcod holds the code drawn in QueryParBeforePost; it becomes the key of a
    // new supplier and of its details.
    const int codigo = QueryPar.FieldByName(QStringLiteral("parcod"))->AsInteger();
    TField *chave = QueryForn.FieldByName(QStringLiteral("forparcod"));
    // The supplier's own rows, in the order they are written; those added
    // for a new supplier still carry 0 and get its code.
    const std::pair<TQuery *, const char *> detalhes[] = {
        {&QueryFTP, "fptforparcod"},
        {&QFornRep, "fornrep_forparcod"},
        {&QueryCFOP_Reverso, "cfoprevforparcod"},
        {&QueryCST_Reverso, "cstrevforparcod"},
        {&QueryCSTIPI_Reverso, "cst_ipi_rev_forparcod"},
    };
    TControleTransacao::IniciarTransacao(this);
    try {
        // The partner is applied first, so its code exists before the supplier and detail rows
        // that refer to it.
        QueryPar.ApplyUpdates();
        // A new supplier row was posted with key 0, so it is edited again to carry the partner's
        // code before being applied.
        if (inserindo) {
            QueryForn.Edit();
            chave->SetAsInteger(codigo);
            QueryForn.Post();
        }
        if (QueryForn.UpdatesPending())
            QueryForn.ApplyUpdates();
        GravarCondicaoNegociacao();
        for (const auto &[q, coluna] : detalhes)
            GravaDetalheComChave(q, chave, q->FieldByName(QString::fromLatin1(coluna)));
        // Any library error before this point undoes the whole transaction and shows the
        // translated message; the cached updates stay pending, so the user can try the save again.
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const kv::BaseException &e) {
        TControleTransacao::DesfazerTransacao(this);
        Mensagem(TraduzMensagemExcecao(e.message()).texto, 4);
        return false;
    }
    // The cached updates are committed only after the transaction was confirmed. Then everything
    // is reloaded from the saved code.
    QueryPar.CommitUpdates();
    QueryForn.CommitUpdates();
    for (const auto &d : detalhes)
        d.first->CommitUpdates();
    CarregaFornecedor(codigo);
    return true;
}

void TFormForn::Cancelar()
{
    if (kv::EmEdicao(&QueryPar))
        QueryPar.Cancel();
    if (kv::EmEdicao(&QueryForn))
        QueryForn.Cancel();
    // Every open dataset leaves edit state and drops its pending cached changes, so nothing typed
    // survives into the next save.
    for (TQuery *q : {&QueryPar, &QueryForn, &QFornRep, &QueryFTP, &QueryCFOP_Reverso, &QueryCST_Reverso,
                      &QueryCSTIPI_Reverso}) {
        if (q->Active() && kv::EmEdicao(q))
            q->Cancel();
        if (q->Active())
            q->CancelUpdates();
    }
    const int codigo = codigoFornecedor();
    // Shows the same supplier again, or none when it was new.
    CarregaFornecedor(codigo > 0 ? codigo : 0);
}

void TFormForn::CarregaFornecedor(int codigo)
{
    QueryForn.Close();
    QueryForn.Params[0].SetAsInteger(codigo);
    QueryForn.Open();
    // An empty result does not reach AfterScroll, so it is called by hand to clear the memo and
    // reload the partner and details with code 0.
    if (QueryForn.IsEmpty())
        QueryFornAfterScroll(&QueryForn);
    // Called directly because a reload does not have to change DsForn's state.
    DsFornStateChange(&DsForn);
}

void TFormForn::QueryFornAfterScroll(TDataSet *DataSet)
{
    const int codigo = DataSet->IsEmpty() ? 0 : codigoFornecedor();
    TField *modo = DataSet->FieldByName(QStringLiteral("forn_mod_cob_armaz"));
    // The combo takes the stored mode, or -1 when there is no supplier or the column is null.
    CBModCobranca->SetItemIndex(codigo > 0 && !modo->IsNull() ? modo->AsInteger() : -1);
    // The condition is read from the database, since the memo is not bound. The value read is kept
    // to compare at save.
    m_condicaoLida = codigo > 0
                         ? RetornaValor(QStringLiteral("Select forcn from forn where forparcod = :0"), codigo).toString()
                         : QString();
    MemoForCn->SetText(m_condicaoLida);
    // The partner is reloaded only while it is not being edited, so an edit in progress is not
    // lost.
    if (!kv::EmEdicao(&QueryPar)) {
        QueryPar.Close();
        QueryPar.Params[0].SetAsInteger(codigo);
        QueryPar.Open();
        if (QueryPar.IsEmpty())
            QueryParAfterScroll(&QueryPar);
    }
    abreDetalhes(codigo);
}

void TFormForn::preencheDescricoes(int codigo)
{
    // The bank's name is shown with the rest, so another supplier's stays
    // behind nowhere.
    PreencheControles(
        QStringLiteral(
            "Select (select mundes from mun where muncod=parmuncod) as mundes,(select munufsigla from mun where"
            " muncod=parmuncod) as ufdes, (select paisdes from pais where paiscod = parpaiscod) as paisdes, (select"
            " tfordes from tforn where tforcod = fortforcod) as tfordes, (select distri_des from distri where"
            " distri_cod = forn_distri_cod) as distri_des, (select tcdes from tc where tccod = fortccod) as tcdes,"
            " (select zonades from zona where zonacod = fornzonacod) as zonades, (select cc_descricao from"
            " centro_custo where cc_id = forcc_id) as cc_descricao, (select conta_descricao from conta where conta_id"
            " = forconta_id) as conta_descricao, (select bandes from ban where bancod = forbancod) as bandes From forn"
            " join par on parcod = forparcod where forparcod = :0"),
        codigo,
        {EditMunDes, EditMunUF, EditPaisDes, EditTForDes, EditDistriDes, EditTcDes, EditZonaDes, EditCcDes,
         EditContaDes, EditBanDes});
}

void TFormForn::QueryParAfterScroll(TDataSet *DataSet)
{
    // Reapplies the document mask, shows the code, fills the descriptions, and resets the
    // last-read number to the stored document.
    MascaraDocumento(DataSet->FieldByName(QStringLiteral("parcnpjcpf")));
    MostraCodigo(this, DataSet);
    preencheDescricoes(DataSet->IsEmpty() ? 0 : DataSet->FieldByName(QStringLiteral("parcod"))->AsInteger());
    m_documentoLido = SoDigitos(DataSet->FieldByName(QStringLiteral("parcnpjcpf"))->AsString());
}

void TFormForn::DBEdit1Exit(TObject *Sender)
{
    SaiCampo(Sender);
    if (!kv::EmEdicao(&QueryPar))
        return;
    // The descriptions follow codes that a lookup of the company may have set.
    const struct {
        const char *coluna, *sql;
        QList<QWidget *> alvos;
    } codigos[] = {
        {"parmuncod", "select mundes,munufsigla from mun where muncod=:0", {EditMunDes, EditMunUF}},
        {"parpaiscod", "select paisdes from pais where paiscod=:0", {EditPaisDes}},
    };
    // Only codes above 0 are described, so an empty code leaves the boxes as they are.
    for (const auto &c : codigos)
        if (const int codigo = QueryPar.FieldByName(QString::fromLatin1(c.coluna))->AsInteger(); codigo > 0)
            PreencheControles(QString::fromLatin1(c.sql), codigo, c.alvos);
    const QString digitos = SoDigitos(QueryPar.FieldByName(QStringLiteral("parcnpjcpf"))->AsString());
    // A registry query runs only for a 14-digit number that differs from the one last read. An
    // 11-digit CPF, or a CNPJ already queried, does not ask again.
    if (digitos != m_documentoLido && digitos.size() == 14)
        bbCNPJClick(DBEditParCNPJCPF);
}

void TFormForn::DBEdit13Exit(TObject *Sender)
{
    SaiCampo(Sender);
    // Fills street, district and municipality from the CEP and describes the municipality in the
    // two boxes.
    kv::PreencheEnderecoCEP(&QueryPar, {"parcep", "parrua", "parbai", "parmuncod"}, EditMunDes, EditMunUF, true);
}

void TFormForn::bbCNPJClick(TObject *)
{
    if (!kv::EmEdicao(&QueryPar))
        return;
    TField *documento = QueryPar.FieldByName(QStringLiteral("parcnpjcpf"));
    // A document containing letters is refused here before the dialog opens.
    if (ContemLetras(documento->AsString())) {
        Mensagem(QStringLiteral("Consulta na Receita Federal nao suporta CNPJ alfanumerico."), 8);
        return;
    }
    // Asked once for this number: leaving the next field does not ask again.
    m_documentoLido = SoDigitos(documento->AsString());
    TFormConsultaCNPJReceita2 consulta(this);
    consulta.Edit_CNPJ->SetText(m_documentoLido);
    consulta.ShowModal();
    if (consulta.Importar) {
        const QString numero = SoDigitos(consulta.Edit_Inscricao->Text());
        // The imported number replaces the document only when the field is not read-only, so a
        // locked stored number stays. The other registry data is imported in any case.
        if (!documento->ReadOnly() && documento->AsString() != numero)
            documento->SetAsString(numero);
        m_documentoLido = SoDigitos(documento->AsString());
        kv::ImportaDadosReceita(&QueryPar, consulta, EditMunDes, EditMunUF);
    }
    DBEditParCNPJCPF->SetFocus();
}

void TFormForn::tbExcluirClick(TObject *)
{
    if (!fornecedorCarregado())
        return;
    // The probes run in order, and the first one that finds a row names where the supplier is in
    // use and stops the deletion.
    const int codigo = codigoFornecedor();
    // The product's suppliers are per company: these probes name this
    // company's uses; the supplier is every company's, and the database
    // refuses it while another company's products still name it.
    const struct {
        const char *sql;
        bool porEmpresa;
        const char *onde;
    } sondas[] = {
        {"select 1 from fpe where fpeforparcod = :0 and fpeempparcod = :1 limit 1", true, "Fornecedores Principais"},
        {"select 1 from fae where faeforparcod = :0 and faeempparcod = :1 limit 1", true, "Fornecedores Alternativos"},
        {"select 1 from pc where pcforparcod = :0 limit 1", false, "Pedidos de Compra"},
        {"select 1 from nf where nfparcod = :0 limit 1", false, "Notas Fiscais"},
        {"select 1 from nfod where nfodforparcod = :0 limit 1", false, "Outras Despesas da Nota"},
        {"select 1 from cpr where cprparcod = :0 limit 1", false, "Contas a Pagar e a Receber"},
    };
    for (const auto &s : sondas) {
        // The per-company probes take the supplier and the company; the others take only the
        // supplier.
        const QVariant parametros =
            s.porEmpresa ? QVariant(QVariantList{codigo, CodigoEmpresa}) : QVariant(codigo);
        if (ExisteRegistro(QString::fromLatin1(s.sql), parametros)) {
            Mensagem(QStringLiteral("Exclusão Rejeitada. Fornecedor está sendo utilizado em ")
                         + QString::fromLatin1(s.onde) + QStringLiteral("!"),
                     4);
            return;
        }
    }
    ConfirmaExclusao(&DsForn, QueryPar.FieldByName(QStringLiteral("pardes"))->AsString(),
                     QStringLiteral("o Fornecedor"));
    // The deletion goes on only when the confirmation left a pending change in the supplier query.
    if (!QueryForn.UpdatesPending())
        return;
    // The links and the supplier row go together or not at all.
    CarregaFornecedor(kv::ExcluiComDependentes(this, QueryForn,
                                               {QStringLiteral("delete from fornrep where fornrep_forparcod=:0")}, codigo)
                          ? 0
                          : codigo);
}

void TFormForn::tbBuscarClick(TObject *)
{
    // The search is limited to 200 rows, and inactive suppliers ("I" in Status) are shown in red.
    // The type codes are shown by name.
    PesquisaFiltro(QStringLiteral("select  forparcod, pardes as Descricao, parcnpjcpf as CNPJ, parfan as Fantasia,"
                                  " CAST(case when fortforcod = 'TR' then 'Transportadora' when fortforcod = 'RE' then"
                                  " 'Revenda' when fortforcod = 'SE' then 'Servico' when fortforcod = 'CO' then"
                                  " 'Consumo' end as varchar(20)) as TipoFornecedor, parsit as Status from forn,par"
                                  " where (forparcod=parcod) and (pardes like :0) order by pardes limit 200"),
                   &DsForn, QStringLiteral("Status"), {QStringLiteral("I")}, {clRed}, DBEditParCNPJCPF, false, false);
    // Called because choosing a supplier need not change DsForn's state.
    DsFornStateChange(&DsForn);
}

void TFormForn::tbListagemClick(TObject *)
{
    try {
        Listagem(&DsForn, QStringLiteral("Fornecedores"),
                 QStringLiteral("select forparcod,pardes as Descrição from forn,par where forparcod=parcod order by"
                                " pardes"));
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormForn::tbImprimirClick(TObject *)
{
    try {
        TRelatorioVisualizador(QStringLiteral("th_relacao_fornecedor")).Executa(0);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormForn::bbSelQuiClick(TObject *)
{
    // The filters are appended to the join's on clause. For example, type "RE", active and ordered
    // by description gives "... join par on forparcod=parcod and fortforcod=:0 and parsit = 'A'
    // join mun on parmuncod=muncod order by pardes".
    QString sql = QStringLiteral(
        "select parcod,pardes,parfan,parcnpjcpf,parierg,Cast(case when parrua is null then '' else parrua end ||' '||"
        "case when parbai is null then '' else parbai end as Varchar(254)) as end,par_inscr_produtor,mundes,munufsigla,"
        "parcep,parfone,parfax,fortforcod from forn      join par on forparcod=parcod  ");
    // The type typed in the filter is a parameter, never statement text.
    const QString tipo = EditTipo->Text().trimmed();
    if (!tipo.isEmpty())
        sql += QStringLiteral("and fortforcod=:0 ");
    if (ComboSit->ItemIndex() == 0)
        sql += QStringLiteral(" and parsit = 'A' ");
    else if (ComboSit->ItemIndex() == 1)
        sql += QStringLiteral(" and parsit = 'I' ");
    sql += QStringLiteral(" join mun on parmuncod=muncod ");
    sql += CBOrdem->ItemIndex() == 1 ? QStringLiteral(" order by pardes ") : QStringLiteral(" order by parcod ");
    QRelFor.Close();
    QRelFor.SQL.SetText(sql);
    // The parameter is set only when the filter added :0 to the statement.
    if (!tipo.isEmpty())
        QRelFor.Params[0].SetAsString(tipo);
    AbreTabela(&QRelFor);
    PanelQtde->SetCaption(QStringLiteral(" Qtde de Fornecedores: ") + QString::number(QRelFor.RecordCount()));
}

void TFormForn::bbImprTitCobClick(TObject *)
{
    if (!QRelFor.Active() || QRelFor.IsEmpty()) {
        Mensagem(QStringLiteral("Não há nada a ser impresso."), 4);
        return;
    }
    // Analítico (index 1) prints the detailed report; any other choice prints the summary.
    const QString arquivo =
        RadioGroup1->ItemIndex() == 1 ? QStringLiteral("ListaFor.RAV") : QStringLiteral("ListaForSintetico.RAV");
    try {
        ExecutaRave(arquivo, {QStringLiteral("Data"), QStringLiteral("QtdeForn")},
                    {kv::DataComCidade(DataHoraServidor(), false), QString::number(QRelFor.RecordCount())},
                    {{QStringLiteral("QRelFor"), &QRelFor}});
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormForn::BitBtn2Click(TObject *)
{
    // The file goes to the desktop, named with the server's date and time in dd-MM-yyyy HHmmss
    // form.
    ExportaDados(&QRelFor, QDir(PastaDesktop())
                               .filePath(QStringLiteral("Relacao_de_fornecedores ")
                                         + DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss"))));
}
