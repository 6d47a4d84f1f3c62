/*
 * Builds the filter panel of the financial report inside the base form's GroupFiltros box: a date
 * box, code filters each tied to a lookup, digit-only or upper-case text filters, status and
 * cheque-situation combos, two value/day range boxes and an ordering box. Widgets are laid out by
 * a running y that mostly advances 24 pixels per row. FormShow runs on every showing: it adapts
 * the captions and the partner kind to Modo, reloads the collection kinds from the tc table and
 * resets both dates to the server's date. SQLConta gives the account lookup its statements,
 * limited to the side of Modo. The destructor clears the global FormRelFin only when it points at
 * this instance.
 */
#include "finance/receivables/TFormRelFin.h"

#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/FiltrosPreco.h"

TFormRelFin *FormRelFin = nullptr;

namespace {

// The label sits 3 pixels below the row's y so its text lines up with the 21-pixel edit beside it;
// its width of 110 ends at x 118, just before the edits that start at 120.
TLabel *rotuloRelFin(QWidget *pai, const QString &texto, int x, int y)
{
    auto *l = new TLabel(pai, texto);
    l->SetBounds(x, y + 3, 110, 17);
    return l;
}

TEdit *editRelFin(QWidget *pai, const char *nome, int x, int y, int largura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 21);
    return e;
}

// The drop-down-list style allows only the listed items, and index 0 is selected at once, so the
// combo never starts blank.
TComboBox *comboRelFin(QWidget *pai, const char *nome, const QStringList &itens, int x, int y, int largura)
{
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    c->SetStyle(csDropDownList);
    c->SetItems(itens);
    c->SetItemIndex(0);
    c->SetBounds(x, y, largura, 21);
    return c;
}

// Only digits (and editing keys) reach the edit.
void soDigitos(TEdit *e)
{
    // Setting the key to a null character swallows it; backspace, enter and tab still pass, so
    // editing and moving between fields keep working.
    e->OnKeyPress = [](TObject *, QChar &k) {
        if (!k.isDigit() && k != u'\b' && k != u'\r' && k != u'\t')
            k = QChar();
    };
}

// A code filter: code edit, button and description, bound to a lookup.
// `semBusca`: the button does nothing; the code is checked on leaving only.
void codigoRelFin(QWidget *pai, const QString &rotulo, int y, TEdit *&codigo, TBitBtn *&botao, TEdit *&descricao,
                  const char *nomeCodigo, const char *nomeBotao, const char *nomeDescricao, int maximo,
                  TProvedorSQL provedor, bool semBusca = false)
{
    // Each code row is laid out as label at 8, code at 120 (60 wide), button at 182 (24 wide) and
    // description at 210 (260 wide).
    rotuloRelFin(pai, rotulo, 8, y);
    codigo = editRelFin(pai, nomeCodigo, 120, y, 60);
    // With maximo 0 the code edit keeps its default length.
    if (maximo > 0)
        codigo->SetMaxLength(maximo);
    botao = new TBitBtn(pai);
    botao->SetName(QString::fromLatin1(nomeBotao));
    botao->SetBounds(182, y, 24, 21);
    botao->SetTabStop(false);
    if (semBusca)
        botao->OnClick = [](TObject *) {};
    descricao = editRelFin(pai, nomeDescricao, 210, y, 260);
    // The description is read-only and out of the tab order, so tabbing goes from one code edit to
    // the next; it is passed to the lookup as its only target.
    descricao->SetReadOnly(true);
    descricao->SetTabStop(false);
    // The lookup object is not kept in any member, so nothing in this form reaches it after
    // construction.
    new TCriadorLookup(codigo, {descricao}, botao, std::move(provedor));
}

} // namespace

TFormRelFin::TFormRelFin(QWidget *parent) : TFormBaseJasper(parent)
{
    SetName(QStringLiteral("FormRelFin"));
    resize(720, 730);
    // Everything below is placed in this group, except the date widgets, which go into caixaData.
    QWidget *g = GroupFiltros;

    auto *caixaData = new TGroupBox(g, QStringLiteral("Data"));
    caixaData->SetBounds(8, 18, 560, 46);
    CBDataAb = comboRelFin(caixaData, "CBDataAb", {"D.Lanc", "D.Venc", "D.Sta", "D.Emi"}, 8, 16, 80);
    DTP1Ab = new TDateTimePicker(caixaData);
    DTP1Ab->SetName(QStringLiteral("DTP1Ab"));
    DTP1Ab->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DTP1Ab->SetBounds(96, 16, 100, 21);
    DTP2Ab = new TDateTimePicker(caixaData);
    DTP2Ab->SetName(QStringLiteral("DTP2Ab"));
    DTP2Ab->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DTP2Ab->SetBounds(204, 16, 100, 21);
    CBQDataAb = new TCheckBox(caixaData, QStringLiteral("Qualquer Data"));
    CBQDataAb->SetName(QStringLiteral("CBQDataAb"));
    CBQDataAb->SetBounds(312, 16, 120, 21);

    // Rows start at 68, just under the date box that spans 18 to 64.
    int y = 68;
    // The collection code takes at most 3 characters; its search shows the description plus two
    // flags rendered as 20-character text.
    codigoRelFin(g, QStringLiteral("Cobrança"), y, EditTCCodAb, bbTCAb, EditTCDesAb, "EditTCCodAb", "bbTCAb",
                 "EditTCDesAb", 3,
                 kv::ProvedorFixo(QStringLiteral("select tcdes from tc where tccod=:0"),
                      QStringLiteral("select tccod,tcdes,(case when tcbaidoc='S' then cast('BAIXA AUTOMATICA' as "
                                     "char(20)) else cast('-' as char(20)) end) as tcbaidoc,(case when tclancx='S' "
                                     "then cast('LANC NO CAIXA' as char(20)) else cast('-' as char(20)) end) as "
                                     "tclancx from tc where tcdes like :0 order by tcdes")));
    rotuloRelFin(g, QStringLiteral("Tipo de Cobrança"), 480, y);
    ComboBoxTc = comboRelFin(g, "ComboBoxTc", {QStringLiteral("Todos")}, 590, y, 100);
    y += 24;
    // The account statements come from SQLConta at each lookup, with the tipo the lookup passes,
    // so they follow Modo as it is then, not as it was at construction.
    codigoRelFin(g, QStringLiteral("Conta"), y, EditContaCod, bbContaAber, EditContaDesAber, "EditContaCod",
                 "bbContaAber", "EditContaDesAber", 3,
                 [this](QObject *, quint8 tipo, QString &sql) { sql = SQLConta(tipo); });
    y += 24;
    // Six text filters, each with the member it fills, its object name and its label.
    const std::pair<TEdit **, std::pair<const char *, const char *>> textos[] = {
        {&EditNFAb, {"EditNFAb", "N.Fiscal"}},
        {&EditDocAb, {"EditDocAb", "Doc/Cheque"}},
        {&EditNNAb, {"EditNNAb", "N.Número"}},
        {&EditArqRemessaAb, {"EditArqRemessaAb", "Arq. remessa"}},
        {&EditObsAb, {"EditObsAb", "Obs"}},
        {&EditObsBoleto, {"EditObsBoleto", "Obs. Boleto"}}};
    int i = 0;
    for (const auto &[campo, nomes] : textos) {
        // Two filters per row: an even i goes at x offset 0 and an odd i at 350; y grows after
        // each odd i, so i = 0..5 fills three rows and leaves y on the next free row.
        const int x = (i % 2) * 350;
        rotuloRelFin(g, QString::fromUtf8(nomes.second), 8 + x, y);
        *campo = editRelFin(g, nomes.first, 120 + x, y, 200);
        // The first four (N.Fiscal, Doc/Cheque, N.Número, Arq. remessa) take digits only; the two
        // observation fields are upper-cased.
        if (i < 4)
            soDigitos(*campo);
        else
            (*campo)->SetCharCase(ecUpperCase);
        // The post-increment tests the old i, so the row advances after entries 1, 3 and 5.
        if (i++ % 2)
            y += 24;
    }
    rotuloRelFin(g, QStringLiteral("Tipo de Parceiros"), 8, y);
    ComboBoxParceiro = comboRelFin(g, "ComboBoxParceiro", {"Todos", "Fornecedores", "Clientes"}, 120, y, 140);
    y += 24;
    // The partner code has no length limit, and its button is inert.
    codigoRelFin(g, QStringLiteral("Parceiro"), y, EditParCodAb, bbParAb, EditParDesAb, "EditParCodAb", "bbParAb",
                 "EditParDesAb", 0,
                 kv::ProvedorFixo(QStringLiteral("select pardes from par where parcod=:0 "),
                      QStringLiteral("select parcod,pardes as Razão,parfan as Fantasia,parcnpjcpf as CNPJCPF from "
                                     "par where pardes like :0 order by pardes")),
                 true);
    y += 24;
    // Salesperson codes come from rca, with the name taken from par through rcaparcod.
    codigoRelFin(g, QStringLiteral("Vendedor"), y, EditRcaCod, bbRca, EditRcades, "EditRcaCod", "bbRca", "EditRcades",
                 3,
                 kv::ProvedorFixo(QStringLiteral("select pardes as Descricao from rca join par on rcaparcod =:0 and "
                                     "rcaparcod=parcod"),
                      QStringLiteral("select rcaparcod, pardes as Descricao from rca join par on pardes like :0 and "
                                     "rcaparcod=parcod order by Descricao")));
    y += 24;
    codigoRelFin(g, QStringLiteral("Grupo"), y, EditGrupoCod, bbGrupo, EditGrupoDes, "EditGrupoCod", "bbGrupo",
                 "EditGrupoDes", 0,
                 kv::ProvedorFixo(QStringLiteral("select cg_descricao from cliente_grupo where cg_codigo=:0"),
                      QStringLiteral("select cg_codigo,cg_descricao from cliente_grupo where cg_descricao like :0 "
                                     "order by cg_descricao")),
                 true);
    y += 24;
    codigoRelFin(g, QStringLiteral("Carteira"), y, editRelCartCod, bbRelCart, EditRelCartDes, "editRelCartCod",
                 "bbRelCart", "EditRelCartDes", 0,
                 kv::ProvedorFixo(QStringLiteral("select cart_descricao from carteiras where cart_codigo=:0"),
                      QStringLiteral("select cart_codigo,cart_descricao from carteiras where cart_descricao like :0 "
                                     "order by cart_descricao")),
                 true);
    y += 24;
    codigoRelFin(g, QStringLiteral("Município"), y, EditMunCodAb, bbMunAb, EditMunDesAb, "EditMunCodAb", "bbMunAb",
                 "EditMunDesAb", 0,
                 kv::ProvedorFixo(QStringLiteral("select mundes from mun where muncod=:0"),
                      QStringLiteral("select muncod,mundes from mun where mundes like :0 order by mundes")));
    y += 24;
    codigoRelFin(g, QStringLiteral("Rota"), y, EditRotaCodAb, bbRotaAb, EditRotaDesAb, "EditRotaCodAb", "bbRotaAb",
                 "EditRotaDesAb", 0,
                 kv::ProvedorFixo(QStringLiteral("Select RotaDes as Descricao from rota where Rotacod =:0 "),
                      QStringLiteral("Select Rotacod,RotaDes as Descricao from Rota where RotaDes Like :0 Order By "
                                     "Descricao ")));
    y += 24;
    rotuloRelFin(g, QStringLiteral("Status"), 8, y);
    ComboBoxSit = comboRelFin(g, "ComboBoxSit",
                              {"Todos os Títulos", "Aguard. Baixa", "Aguard. Compen.", "Antecipados",
                               "Devolvidos Reapre."},
                              120, y, 160);
    LabelSitCheque = rotuloRelFin(g, QStringLiteral("Sit (Cheques)"), 300, y);
    ComboDocAbSitCheque =
        comboRelFin(g, "ComboDocAbSitCheque", {"Todos", "Depósito", "Custódia", "Desconto"}, 410, y, 120);
    // The cheque situation label and combo start hidden, and nothing in this file shows them.
    LabelSitCheque->SetVisible(false);
    ComboDocAbSitCheque->SetVisible(false);
    // 28 rather than 24 leaves a gap before the 46-pixel range boxes.
    y += 28;

    // The value and delay boxes: the second edit and its "e" only for "Entre".
    auto faixa = [&](const QString &titulo, const char *nomeCombo, const QStringList &itens, TComboBox *&combo,
                     TEdit *&de, const char *nomeDe, TEdit *&ate, const char *nomeAte, TLabel *&e, int x) {
        auto *caixa = new TGroupBox(g, titulo);
        caixa->SetBounds(x, y, 340, 46);
        combo = comboRelFin(caixa, nomeCombo, itens, 8, 16, 140);
        de = editRelFin(caixa, nomeDe, 154, 16, 70);
        e = new TLabel(caixa, QStringLiteral("e"));
        e->SetBounds(228, 19, 10, 17);
        ate = editRelFin(caixa, nomeAte, 242, 16, 70);
        soDigitos(de);
        soDigitos(ate);
        // "Entre" is the last item in both lists, so entre is 2 for each box.
        const int entre = int(itens.size()) - 1;
        // mostra copies the pointers, so it stays usable after faixa returns; the combo is the
        // connection's context, so the connection ends with it.
        auto mostra = [combo, ate, e, entre] {
            ate->SetVisible(combo->ItemIndex() == entre);
            e->SetVisible(combo->ItemIndex() == entre);
        };
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo, mostra);
        // Called once at once: index 0 is selected, so the second edit and its "e" start hidden.
        mostra();
    };
    faixa(QStringLiteral("Valor da Nota Fiscal"), "ComboFlagVNF",
          {"Maior ou igual a:", "Inferior ou igual a:", "Entre:"}, ComboFlagVNF, Edit4, "Edit4", Edit5, "Edit5",
          LabelE5, 8);
    faixa(QStringLiteral("Dias de Atrazo"), "ComboFlagDias",
          {"Maior ou igual a :", "Inferior ou igual a :", "Entre :"}, ComboFlagDias, Edit6, "Edit6", Edit7, "Edit7",
          LabelE7, 352);
    // 54 is the 46-pixel height of the range boxes plus an 8-pixel gap.
    y += 54;
    auto *ordem = new TGroupBox(g, QStringLiteral("Ordenar por"));
    ordem->SetBounds(8, y, 340, 46);
    CBOrdAb = comboRelFin(ordem, "CBOrdAb",
                          {"Dt.Venc", "Dt. Emi", "Dt.Lan", "Parceiro", "Valor", "N.Fiscal", "Doc/Cheque", "RCA",
                           "Cód Rota", "Município"},
                          8, 16, 140);
    CBCrescAb = new TCheckBox(ordem, QStringLiteral("Crescente"));
    CBCrescAb->SetName(QStringLiteral("CBCrescAb"));
    CBCrescAb->SetBounds(160, 16, 100, 21);
    // Ascending order is the default.
    CBCrescAb->SetChecked(true);

    OnShow = [this](TObject *s) { FormShow(s); };
}

TFormRelFin::~TFormRelFin()
{
    if (FormRelFin == this)
        FormRelFin = nullptr;
}

// tipo 1 returns the lookup by code (conta_id = :0); tipo 2 returns the search by description,
// ordered by it; any other tipo gets an empty string. Both list only accounts shown in this screen
// (conta_showtela_cpr 'S') that are not inactive, with types R/E for receivables and all other
// types for "PAGAR". The text shown is built as description, group and side: an account "Vendas"
// of group "Receitas" with type R reads "Vendas (Receitas) - Credito".
QString TFormRelFin::SQLConta(int tipo) const
{
    const QString descricao =
        QStringLiteral("Cast((conta_descricao||' ('||gc_descricao||')'||' - '||case when conta_tipo in ('R','E') "
                       "then 'Credito' else 'Debito' end) as Varchar(254))as conta_descricao");
    const QString condicoes = QStringLiteral(" and       conta_showtela_cpr = 'S' and       (conta_status<>'I') and "
                                             "      (conta_tipo ")
                              + (Modo == QLatin1String("PAGAR") ? QStringLiteral("not in") : QStringLiteral("in"))
                              + QStringLiteral(" ('R','E'))");
    if (tipo == 1)
        return QStringLiteral("select  ") + descricao +
               QStringLiteral(" from conta      join grupo_conta on conta_gc_id=gc_id where conta_id=:0") + condicoes;
    if (tipo == 2)
        return QStringLiteral("select conta_id, ") + descricao +
               QStringLiteral(", conta_codigo, gc_descricao, gc_codigo from conta      join grupo_conta on "
                              "conta_gc_id=gc_id where conta_descricao like :0") +
               condicoes + QStringLiteral(" order by conta_descricao");
    return QString();
}

void TFormRelFin::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    const bool pagar = Modo == QLatin1String("PAGAR");
    SetCaption(pagar ? QStringLiteral("Relatório Financeiro - Contas A Pagar")
                     : QStringLiteral("Relatório Financeiro - Contas A Receber"));
    Panel5->SetCaption(pagar ? QStringLiteral("RELATORIO FINANCEIRO - CONTAS A PAGAR")
                             : QStringLiteral("RELATORIO FINANCEIRO - CONTAS A RECEBER"));
    ComboBoxParceiro->SetItemIndex(pagar ? 0 : 2);
    QStringList tipos{QStringLiteral("Todos")};
    // The distinct tctdoc values come back ordered and are read by walking the cursor to its end.
    const auto q = AbreConsulta(QStringLiteral("select distinct(tctdoc) from tc order by tctdoc"));
    for (; !q->Eof(); q->Next())
        tipos << q->FieldByName(QStringLiteral("tctdoc"))->AsString();
    ComboBoxTc->SetItems(tipos);
    ComboBoxTc->SetItemIndex(0);
    // Both dates take the server's clock, not the local one.
    const QDate hoje = DataHoraServidor().date();
    DTP1Ab->SetDate(hoje);
    DTP2Ab->SetDate(hoje);
}
