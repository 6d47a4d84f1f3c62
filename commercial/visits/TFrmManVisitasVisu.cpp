/*
 * Shows one visit in a modal viewer with three tabs: the visit with its comment thread, the order
 * it refers to, and the customer's file. That file covers the register, addresses, references,
 * portfolio, extract and visit history. Abre loads the visit row. mostraVisita spreads it over the
 * controls, then loads the customer, the order and the comments, in that order. Two pieces of
 * state drive the screen: m_editandoVisita for changing the visit and m_comentario for writing a
 * comment ('I') or an answer ('R'). mostraEstado turns them, with mode 'G' and the user's rights,
 * into enabled buttons and writable memos. Every write runs through a kv routine, after which the
 * affected query is reopened.
 */
#include "commercial/visits/TFrmManVisitasVisu.h"

#include "commercial/visits/RotinasVisita.h"
#include "core/Documentos.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasTexto.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

namespace {

// A shorter name for kv::LeituraEm, keeping the long layout code below readable.
TEdit *leitura(QWidget *pai, const char *nome, const char *rotulo, int x, int y, int largura)
{
    return kv::LeituraEm(pai, nome, rotulo, x, y, largura);
}

TSpeedButton *botao(QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura)
{
    auto *b = new TSpeedButton(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(QString::fromUtf8(titulo));
    // Every button made here has the same height of 26.
    b->SetBounds(x, y, largura, 26);
    return b;
}

// A list's item of the stored code (its first letter), none for another.
void escolhe(TComboBox *lista, const QString &codigo)
{
    // When several items start with the code, the last one wins. The stored code is trimmed first,
    // and an empty code selects nothing. Example: "R" selects "Retorno" (index 1), and "P "
    // selects "Pós Venda".
    int indice = -1;
    for (int i = 0; i < lista->Items().size(); ++i)
        if (!codigo.isEmpty() && lista->Items()[i].startsWith(codigo.trimmed()))
            indice = i;
    lista->SetItemIndex(indice);
}

QChar letra(const TComboBox *lista)
{
    // Gives the same one-letter form that escolhe reads, so a value written from the list can be
    // shown again.
    return lista->ItemIndex() < 0 ? QChar() : lista->Text().at(0);
}

// A number the statement gives, exactly; 0 without a row.
kv::Decimal valorDe(const QString &sql, const QVariantList &valores)
{
    // Only the first column of the first row is read. An empty result gives a default Decimal.
    const auto q = AbreConsulta(sql, valores);
    return q->Eof() ? kv::Decimal() : q->Fields()[0]->AsDecimal();
}

TMemo *memoLeitura(QWidget *pai, const char *nome, int x, int y, int largura, int altura)
{
    // Every memo built here is read-only; the comment and answer memos are made directly and made
    // writable by mostraEstado.
    auto *m = new TMemo(pai);
    m->SetName(QString::fromLatin1(nome));
    m->SetBounds(x, y, largura, altura);
    m->SetReadOnly(true);
    return m;
}

// The current invoice's items: the customer, number, series and company of
// the invoice. An item of no quantity has no unit value rather than failing
// the whole list.
const char *const kItensNota =
    "select procod,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(60)) as prodes,nfipuveun,nfiqtde,"
    "(nfivt/nullif(nfiqtde,0)) as v_un,nfivt from nfi join pro on nfipprocod=procod join seg on prosegcod=segcod "
    "join marcas on promarcascod=marcascod join sseg on nfipuvessegcod=ssegcod where nfinfparcod=:0 and "
    "nfinfnum=:1 and nfinfserie=:2 and nfinfempparcod=:3";

// The items of a pending or past order: the order and its company.
const char *const kItensPedido =
    "select pviprocod,cast(segdes||' '||ssegdes as varchar(254)) as des,pvi_val_vendido,case when pvivv>0 then "
    "cast((((pvivv-pvivvate)/pvivv)*100) as numeric(14,4)) else 0 end as Desconto,pvivvate,"
    "cast((pviqtde-coalesce(pvi_qtde_bon,0)) as numeric(14,4)) as qtde_vend,cast((pvivvate*pviqtde) as "
    "numeric(14,4)) as valor_total,pvivv from pvi join pro on pviprocod=procod join seg on prosegcod=segcod join "
    "sseg on pviuvessegcod=ssegcod where pvipvcod=:0 and pvipvempparcod=:1";

// The customer's orders of every company, the status condition appended.
const char *const kPedidosCliente =
    "select pvcod,pvempparcod,pvsta,ppdes,tcdes,pvcodrem,pvvt,cliente,vendedor,pvcarcod,opnfdes,"
    "cast(pvobs as varchar(254)) as obs,pvdprog,pvdlanc,pvpedcli,pvfrete,pv_seguro,pv_tipo_venda,"
    "cast((coalesce(pvvt,0)+coalesce(pvfrete,0)+coalesce(pv_seguro,0)) as numeric(14,4)) as total from pv join "
    "(select cliparcod,pardes as cliente from cli join par on cliparcod=parcod) as c on pvcliparcod=cliparcod join "
    "(select rcaparcod,pardes as vendedor from rca join par on rcaparcod=parcod) as v on pvparcod=rcaparcod join pp "
    "on pvppcod=ppcod join tc on pvtccod=tccod join opnf on pvopnfcod=opnfcod where pvcliparcod=:0 and pvsta ";

// What follows a list's current row: the detail reopened with the row's
// columns as its parameters, closed on an empty list.
std::function<void(TDataSet *)> detalhe(TQuery &itens, const char *sql, std::vector<const char *> colunas)
{
    // The detail query is captured by reference and the SQL by pointer, so both must outlive the
    // handler. Here they are form members and string constants. The column names are copied, and
    // their order gives the parameter order. For invoices, nfparcod feeds :0 and nfempparcod feeds
    // :3.
    return [&itens, sql, colunas](TDataSet *d) {
        // An empty list closes its detail, so no items of an earlier row stay on screen.
        if (d->IsEmpty()) {
            itens.Close();
            return;
        }
        QVariantList valores;
        for (const char *c : colunas)
            valores << d->FieldByName(QLatin1String(c))->Value();
        kv::AbreComValores(itens, QLatin1String(sql), valores);
    };
}

// The register, portfolio, credit and block fields of the customer file:
// each a read-only edit on its tab, filled from one statement. Kinds: 'T'
// text as stored, 'D' date, 'V' amount.
struct CampoCliente {
    // 0 "Cadastro", 1 "Dados da Carteira" (flowed in rows); on "Extrato
    // Financeiro" 2 "Dados das Compras", 3 "Limite de Crédito", 4 "Bloqueio",
    // each at its column x of the group's one row.
    int aba;
    // nome is both the object name of the created edit and the key by which abreListasCliente
    // finds it again. expressao is an SQL fragment over the customer statement's joins.
    const char *nome, *rotulo, *expressao;
    // 'T' is shown as the database gives it, 'D' is reformatted as a date and 'V' as an amount.
    char tipo;
    int largura;
    // A negative x means the field is flowed in rows on its tab. Otherwise it is placed at that x
    // on the group's one row.
    int x = -1;
};
// The order of this table is also the column order of the customer statement: entry i is read from
// column i. Adding an entry therefore adds both its edit and its column, with no other change.
const CampoCliente kCamposCliente[] = {
    {0, "EditIE", "Insc. Estadual", "p.parierg", 'T', 160},
    {0, "EditFantasia", "Fantasia", "p.parfan", 'T', 300},
    {0, "EditRua", "Rua / Fazenda", "p.parrua", 'T', 300},
    {0, "EditBairro", "Bairro", "p.parbai", 'T', 200},
    {0, "EditCep", "C.E.P.", "p.parcep", 'T', 100},
    {0, "EditFone", "Fone", "p.parfone", 'T', 120},
    {0, "EditFax", "Fax", "p.parfax", 'T', 120},
    {0, "EditCelular", "Celular", "p.parcel", 'T', 120},
    {0, "EditEmail", "e-mail", "p.paremail", 'T', 260},
    {0, "EditWww", "www", "p.parwww", 'T', 260},
    {0, "EditNascimento", "Dt. Nascimento", "clidnasc", 'D', 100},
    {0, "EditContato", "Contato", "clicontato", 'T', 200},
    {0, "EditContribuinte", "Contribuinte ICMS",
     "case clicontricms when 'S' then 'Sim' when 'N' then 'Não' end", 'T', 60},
    {0, "EditHorario", "Horário de Entrega", "clihoraent", 'T', 160},
    {0, "EditAnimais", "Qtde. Animais", "cli_cabecas_gado", 'T', 100},
    {0, "EditSabado", "Aceita Entregas aos Sábados", "case clientsab when 'S' then 'Sim' when 'N' then 'Não' end", 'T',
     60},
    {0, "EditRamo", "Ramo de Atividade", "cliracod||' - '||coalesce(rades,'')", 'T', 260},
    {0, "EditProdutor", "Insc. Produtor Rural", "p.par_inscr_produtor", 'T', 160},
    {0, "EditOutraAtividade", "Outra Atividade", "cli_outra_atividade", 'T', 300},
    {1, "EditLocalidade", "Localidade", "cliloccod||' - '||coalesce(locdes,'')", 'T', 300},
    {1, "EditAreaVenda", "Área de Venda", "cli_av_codigo||' - '||coalesce(av_descricao,'')", 'T', 300},
    {1, "EditPromotor", "Promotor", "clipromparcod||' - '||coalesce(prom.pardes,'')", 'T', 300},
    {1, "EditLivro", "Livro", "clilpcod||' - '||coalesce(lpdes,'')", 'T', 300},
    {1, "EditGrupo", "Grupo", "cli_cg_codigo||' - '||coalesce(cg_descricao,'')", 'T', 300},
    {1, "EditVendedorCli", "Vendedor", "clircaparcod||' - '||coalesce(vend.pardes,'')", 'T', 300},
    {2, "EditPrimeiraCompra", "1ª Compra", "clidpcomp", 'D', 90, 8},
    {2, "EditUltimaCompra", "Ult.Compra", "cliducomp", 'D', 90, 106},
    {2, "EditPrazo", "Prazo Max. Venda", "clipz", 'T', 100, 430},
    {3, "EditLimite", "Limite", "clilim", 'V', 105, 8},
    {3, "EditLimiteRegistro", "Registro", "clilimd", 'D', 90, 121},
    {3, "EditLimiteVencimento", "Vencimento", "clilimdvenc", 'D', 90, 219},
    {4, "EditBloqueado", "Bloqueado", "case clibloq when 'S' then 'Sim' when 'N' then 'Não' end", 'T', 60, 8},
    {4, "EditBloqueio", "Data", "cast(clibloqd as date)", 'D', 90, 76},
};

// The one row of fields inside each group of the financial extract.
constexpr int kLinhaGrupo = 20;

// A null field gives an empty text rather than a formatted invalid date.
QString dataDe(const TField *f)
{
    return f->IsNull() ? QString() : f->AsDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TFrmManVisitasVisu::TFrmManVisitasVisu(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FrmManVisitasVisu"));
    SetCaption(QStringLiteral("Visita"));
    // Key preview lets the form's OnKeyDown see Esc before the focused control does.
    SetKeyPreview(true);
    resize(900, 640);
    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    // Three status panels; the third one later shows the order's total weight.
    StatusBar1 = kv::BarraEstadoEm(this, {200, 200, 200});
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabVisita = new TTabSheet(PageControl1, QStringLiteral("Visita"));
    TabCliente = new TTabSheet(PageControl1, QStringLiteral("Cliente"));
    TabPedido = new TTabSheet(PageControl1, QStringLiteral("Pedido"));

    QWidget *v = TabVisita;
    EditCodigo = leitura(v, "EditCodigo", "Código", 8, 8, 80);
    kv::RotuloEm(v, "Data de Agendamento", 96, 8);
    DtAgendamento = kv::DataEm(v, "DtAgendamento", 96, 26);
    DtAgendamento->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    DtAgendamento->SetWidth(140);
    EditVendLancou = leitura(v, "EditVendLancou", "Vendedor que Lançou", 244, 8, 200);
    EditRealizacao = leitura(v, "EditRealizacao", "Data de Realização", 452, 8, 130);
    EditVendRealizou = leitura(v, "EditVendRealizou", "Vendedor que Realizou", 590, 8, 200);
    EditLancamento = leitura(v, "EditLancamento", "Data de Lançamento", 8, 56, 130);
    kv::RotuloEm(v, "Tipo", 150, 56);
    ComboTipo = kv::ComboLista(v, "ComboTipo",
                               {QStringLiteral("Normal"), QStringLiteral("Retorno"), QStringLiteral("Pós Venda")}, 150,
                               74, 120);
    kv::RotuloEm(v, "Atendimento", 280, 56);
    ComboAtend = kv::ComboLista(v, "ComboAtend", {QStringLiteral("Ativo"), QStringLiteral("Passivo")}, 280, 74, 120);
    kv::RotuloEm(v, "Natureza", 410, 56);
    ComboNat = kv::ComboLista(v, "ComboNat", {QStringLiteral("Interna"), QStringLiteral("Externa")}, 410, 74, 120);
    // The visit's own edit buttons sit on the visit tab. OnShow shows them only in mode 'G'.
    tbAlterar = botao(v, "tbAlterar", "&Alterar", 560, 72, 80);
    tbAlterar->SetHint(QStringLiteral("Altera dados do registro"));
    tbGravar = botao(v, "tbGravar", "&Gravar", 644, 72, 80);
    tbGravar->SetHint(QStringLiteral("Grava registro"));
    tbExcluir = botao(v, "tbExcluir", "&Excluir", 728, 72, 80);
    kv::RotuloEm(v, "Texto da Visita", 8, 106);
    MemoTexto = new TMemo(v);
    MemoTexto->SetName(QStringLiteral("MemoTexto"));
    MemoTexto->SetBounds(8, 124, 860, 80);
    // The visit's text is never edited here; tbGravarClick writes only the date and the three
    // letters.
    MemoTexto->SetReadOnly(true);
    kv::RotuloEm(v, "Comentário", 8, 212);
    MemoComentario = new TMemo(v);
    MemoComentario->SetName(QStringLiteral("MemoComentario"));
    MemoComentario->SetBounds(8, 230, 425, 140);
    // The author and date labels start empty and are filled by mostraComentario.
    LabelDeComentario = kv::RotuloEm(v, "", 8, 374);
    LabelDataComentario = kv::RotuloEm(v, "", 300, 374);
    kv::RotuloEm(v, "Resposta", 443, 212);
    MemoResposta = new TMemo(v);
    MemoResposta->SetName(QStringLiteral("MemoResposta"));
    MemoResposta->SetBounds(443, 230, 425, 140);
    LabelDeResposta = kv::RotuloEm(v, "", 443, 374);
    LabelDataResposta = kv::RotuloEm(v, "", 735, 374);
    sbIncluirComentario = botao(v, "sbIncluirComentario", "Incluir", 8, 400, 90);
    sbExcluirComentario = botao(v, "sbExcluirComentario", "Excluir", 102, 400, 90);
    sbGravar = botao(v, "sbGravar", "Gravar", 196, 400, 90);
    // These four move through the comment thread. The handlers ignore them while a comment or
    // answer is being written.
    sbPrimeiro = botao(v, "sbPrimeiro", "|<", 320, 400, 30);
    sbAnterior = botao(v, "sbAnterior", "<", 352, 400, 30);
    sbProximo = botao(v, "sbProximo", ">", 384, 400, 30);
    sbUltimo = botao(v, "sbUltimo", ">|", 416, 400, 30);

    QVisita.SetName(QStringLiteral("QVisita"));
    QVisita.SetDatabase(vuzov);
    DSVisita.SetDataSet(&QVisita);
    QComentario.SetName(QStringLiteral("QComentario"));
    QComentario.SetDatabase(vuzov);
    DSComentario.SetDataSet(&QComentario);
    QueryPVI.SetName(QStringLiteral("QueryPVI"));
    QueryPVI.SetDatabase(vuzov);
    DsPVI.SetDataSet(&QueryPVI);
    QWidget *p = TabPedido;
    LabelCodigoPedido = kv::RotuloEm(p, "", 8, 8);
    EditOperacao = leitura(p, "EditOperacao", "Operação da Nota Fiscal", 8, 28, 260);
    EditVendedorPedido = leitura(p, "EditVendedorPedido", "Vendedor", 276, 28, 200);
    EditCobranca = leitura(p, "EditCobranca", "Tipo de Cobrança", 484, 28, 180);
    EditPlano = leitura(p, "EditPlano", "Plano de Pagamento", 672, 28, 180);
    EditValorPedido = leitura(p, "EditValorPedido", "Valor", 8, 76, 120);
    EditFretePedido = leitura(p, "EditFretePedido", "Frete", 136, 76, 120);
    EditSeguroPedido = leitura(p, "EditSeguroPedido", "Seguro", 264, 76, 120);
    EditProgramado = leitura(p, "EditProgramado", "Programado Para:", 392, 76, 120);
    EditPedidoCliente = leitura(p, "EditPedidoCliente", "Pedido do Cliente", 520, 76, 160);
    kv::RotuloEm(p, "Observação p/ Nota Fiscal", 8, 370);
    MemoObsNota = new TMemo(p);
    MemoObsNota->SetName(QStringLiteral("MemoObsNota"));
    MemoObsNota->SetBounds(8, 388, 420, 70);
    MemoObsNota->SetReadOnly(true);
    kv::RotuloEm(p, "Dados para a Cobrança", 440, 370);
    MemoDadosCobranca = new TMemo(p);
    MemoDadosCobranca->SetName(QStringLiteral("MemoDadosCobranca"));
    MemoDadosCobranca->SetBounds(440, 388, 420, 70);
    MemoDadosCobranca->SetReadOnly(true);
    // The order's item grid reads the column aliases of mostraPedido's item statement.
    GradePedido = kv::GradeEm(TabPedido, "DBGrid2", &DsPVI, 8, 124, 850, 240,
                              {{"pviprocod", "Código"},
                               {"prodes", "Descrição"},
                               {"pvi_val_vendido", "Vl. Vendido"},
                               {"desconto", "Desc."},
                               {"pvivvate", "Vl. Atendido"},
                               {"pviqtde", "Qtde."},
                               {"valortotal", "Vl. Total"}});

    PageCliente = new TPageControl(TabCliente);
    PageCliente->SetName(QStringLiteral("PageCliente"));
    PageCliente->SetAlign(alClient);
    // The customer's tabs run down the left side, leaving the width for the fields.
    PageCliente->setTabPosition(QTabWidget::West);
    TabCadastro = new TTabSheet(PageCliente, QStringLiteral("Cadastro"));
    TabEnderecos = new TTabSheet(PageCliente, QStringLiteral("Endereços"));
    TabReferencias = new TTabSheet(PageCliente, QStringLiteral("Referências"));
    TabCarteira = new TTabSheet(PageCliente, QStringLiteral("Dados da Carteira"));
    TabExtrato = new TTabSheet(PageCliente, QStringLiteral("Extrato"));
    TabGerencial = new TTabSheet(PageCliente, QStringLiteral("Gerencial"));
    TabVisitasCli = new TTabSheet(PageCliente, QStringLiteral("Visitas"));
    PageExtrato = new TPageControl(TabExtrato);
    PageExtrato->SetName(QStringLiteral("PageExtrato"));
    PageExtrato->SetAlign(alClient);
    TabCompras = new TTabSheet(PageExtrato, QStringLiteral("Histórico de Compras"));
    TabFinanceiro = new TTabSheet(PageExtrato, QStringLiteral("Extrato Financeiro"));
    TabHistPedidos = new TTabSheet(PageExtrato, QStringLiteral("Histórico de Pedidos"));
    TabPendentes = new TTabSheet(PageExtrato, QStringLiteral("Pedidos Pendentes"));

    QWidget *c = TabCadastro;
    LabelCodigoCliente = kv::RotuloEm(c, "", 8, 8);
    EditRazao = leitura(c, "EditRazao", "Razão Social / Nome", 8, 28, 360);
    EditDocumento = leitura(c, "EditDocumento", "C.N.P.J./C.P.F.", 376, 28, 160);
    EditCidade = leitura(c, "EditCidade", "Cidade", 544, 28, 200);
    EditUF = leitura(c, "EditUF", "UF", 752, 28, 40);
    kv::RotuloEm(c, "Benefício Fiscal", 8, 76);
    ComboBeneficio = kv::ComboLista(c, "ComboBeneficio", {}, 8, 94, 500);
    ComboBeneficio->SetEnabled(false);
    kv::RotuloEm(c, "Observação", 8, 124);
    MemoObsCli = memoLeitura(c, "MemoObsCli", 8, 142, 780, 80);

    // Both address blocks share one layout, with names built from a suffix: "EditRua" plus "Ent"
    // gives "EditRuaEnt". The rows sit 48 apart and the reference memo at y + 114.
    auto endereco = [](QWidget *pai, int y, const char *sufixo, TEdit *&rua, TEdit *&bairro, TEdit *&cep,
                       TEdit *&cidade, TEdit *&uf, TEdit *&fone, TEdit *&fax, TEdit *&contato, TMemo *&referencia) {
        auto nome = [&](const char *base) { return (QByteArray(base) + sufixo); };
        rua = leitura(pai, nome("EditRua").constData(), "Rua / Fazenda", 8, y, 360);
        bairro = leitura(pai, nome("EditBairro").constData(), "Bairro", 376, y, 200);
        cep = leitura(pai, nome("EditCep").constData(), "C.E.P.", 584, y, 100);
        cidade = leitura(pai, nome("EditCidade").constData(), "Cidade", 8, y + 48, 240);
        uf = leitura(pai, nome("EditUF").constData(), "UF", 256, y + 48, 40);
        fone = leitura(pai, nome("EditFone").constData(), "Fone", 304, y + 48, 120);
        fax = leitura(pai, nome("EditFax").constData(), "Fax", 432, y + 48, 120);
        contato = leitura(pai, nome("EditContato").constData(), "Contato", 560, y + 48, 200);
        kv::RotuloEm(pai, "Referência", 8, y + 96);
        referencia = memoLeitura(pai, nome("MemoRef").constData(), 8, y + 114, 750, 50);
    };
    kv::RotuloEm(TabEnderecos, "Endereço de Entrega", 8, 4);
    // Delivery starts at 22 and billing at 232, 210 lower, which leaves room for the three rows
    // and the memo.
    endereco(TabEnderecos, 22, "Ent", EditRuaEnt, EditBairroEnt, EditCepEnt, EditCidadeEnt, EditUFEnt, EditFoneEnt,
             EditFaxEnt, EditContatoEnt, MemoRefEnt);
    kv::RotuloEm(TabEnderecos, "Endereço de Cobrança", 8, 214);
    endereco(TabEnderecos, 232, "Cob", EditRuaCob, EditBairroCob, EditCepCob, EditCidadeCob, EditUFCob, EditFoneCob,
             EditFaxCob, EditContatoCob, MemoRefCob);

    // The read-only queries start with no statement. Each one is opened later with its own SQL
    // through AbreComValores.
    const QString nada;
    kv::PreparaConsultaLeitura(QueryCliR, DsCliR, "QueryCliR", nada);
    kv::PreparaConsultaLeitura(QueryCliBan, DsCliBan, "QueryCliBan", nada);
    kv::PreparaConsultaLeitura(QueryCliTC, DsCliTC, "QueryCliTC", nada);
    kv::PreparaConsultaLeitura(QueryCliRCA, DsCliRCA, "QueryCliRCA", nada);
    kv::PreparaConsultaLeitura(QueryCliPCred, DsCliPCred, "QueryCliPCred", nada);
    kv::PreparaConsultaLeitura(QueryNF, DsNF, "QueryNF", nada);
    kv::PreparaConsultaLeitura(QueryNFI, DsNFI, "QueryNFI", nada);
    kv::PreparaConsultaLeitura(QiPV, DsiPV, "QiPV", nada);
    kv::PreparaConsultaLeitura(QiPVI, DsiPVI, "QiPVI", nada);
    kv::PreparaConsultaLeitura(QHistPV, DsHistPV, "QHistPV", nada);
    kv::PreparaConsultaLeitura(QHistPVI, DsHistPVI, "QHistPVI", nada);
    QDados.SetName(QStringLiteral("QDados"));
    QDados.SetDatabase(vuzov);

    kv::RotuloEm(TabReferencias, "Comerciais / Pessoais", 8, 4);
    GradeCliR = kv::GradeEm(TabReferencias, "DBGridCliR", &DsCliR, 8, 22, 760, 180,
                            {{"tipo", "Tipo"},
                             {"clircontato", "Contato"},
                             {"clirfone", "Fone"},
                             {"clircel", "Celular"},
                             {"cliremail", "e-mail"}});
    kv::RotuloEm(TabReferencias, "Bancárias", 8, 210);
    GradeCliBan = kv::GradeEm(TabReferencias, "DBGridCliBan", &DsCliBan, 8, 228, 760, 180,
                              {{"clibanbancod", "Código"},
                               {"clibandes", "Descrição"},
                               {"clibanag", "Agência"},
                               {"clibancc", "Conta"},
                               {"clibanfone", "Fone"},
                               {"clibancontato", "Contato"}});
    kv::RotuloEm(TabCarteira, "Vendedores Alternativos", 8, 4);
    GradeCliRCA = kv::GradeEm(TabCarteira, "DBGridCliRCA", &DsCliRCA, 8, 22, 500, 200,
                              {{"clircarcaparcod", "Código"}, {"clircapardes", "Nome"}});
    kv::RotuloEm(TabGerencial, "Tipos de Cobrança", 8, 4);
    GradeCliTC = kv::GradeEm(TabGerencial, "DBGridCliTC", &DsCliTC, 8, 22, 500, 160,
                             {{"clitctccod", "Código"}, {"clitctcdes", "Descrição"}, {"clitcseq", "Sequência"}});
    kv::RotuloEm(TabGerencial, "Proteções ao Crédito", 8, 190);
    GradeCliPCred = kv::GradeEm(TabGerencial, "DBGridCliPCred", &DsCliPCred, 8, 208, 760, 160,
                                {{"clipcredpcredcod", "Código"}, {"clipcreddes", "Descrição"}, {"clipcredobs", "Obs."}});

    GradeNF = kv::GradeEm(TabCompras, "DBGridNF", &DsNF, 8, 8, 760, 220,
                          {{"nfdemi", "D.Emissão"},
                           {"nfnum", "NF"},
                           {"nfserie", "Série"},
                           {"nfvc", "Valor"},
                           {"nfvf", "Frete"},
                           {"nfvs", "Seguro"},
                           {"nfsta", "Sta"},
                           {"nfopnfcod", "Opnf.Cód"},
                           {"opnfdes", "Opnf.Descrição"},
                           {"opnftopnfcod", "Opnf.Tipo"},
                           {"nftranspcod", "Cod. Transp"},
                           {"pardes", "Transportadora"},
                           {"vendedor", "Vendedor"}});
    GradeNFI = kv::GradeEm(TabCompras, "DBGridNFI", &DsNFI, 8, 236, 760, 180,
                           {{"procod", "Produto.Cód"},
                            {"prodes", "Produto.Descrição"},
                            {"nfipuveun", "Un"},
                            {"nfiqtde", "Qtde"},
                            {"v_un", "Vl.Un"},
                            {"nfivt", "Valor"}});
    // Pending and past orders share one column set because both lists read kPedidosCliente.
    auto pedidos = [](QWidget *pai, const char *nome, TDataSource *fonte) {
        return kv::GradeEm(pai, nome, fonte, 8, 8, 760, 220,
                           {{"pvcod", "Pedido"},
                            {"pvdlanc", "Dt. Lançamento"},
                            {"pvsta", "Status"},
                            {"pvvt", "Valor"},
                            {"pvfrete", "Frete"},
                            {"pv_seguro", "Seguro"},
                            {"total", "Valor Total"},
                            {"ppdes", "Plano de Pagamento"},
                            {"tcdes", "Tipo de Cobrança"},
                            {"vendedor", "Vendedor"},
                            {"opnfdes", "Operação"},
                            {"pvdprog", "Programado:"},
                            {"pvcarcod", "Carregamento"},
                            {"pvpedcli", "Ped. Cliente"},
                            {"pv_tipo_venda", "Tipo de Venda"},
                            {"pvcodrem", "Código Remoto"},
                            {"obs", "Observação"}});
    };
    // Both item lists read kItensPedido's aliases, so one column set serves both.
    auto itens = [](QWidget *pai, const char *nome, TDataSource *fonte) {
        return kv::GradeEm(pai, nome, fonte, 8, 236, 760, 180,
                           {{"pviprocod", "Codigo"},
                            {"des", "Produto"},
                            {"pvi_val_vendido", "Valor Vendido"},
                            {"desconto", "%Desconto"},
                            {"pvivvate", "Valor Atendido"},
                            {"qtde_vend", "Qtde"},
                            {"valor_total", "Valor Total"},
                            {"pvivv", "Val. Tabela"}});
    };
    GradeHistPV = pedidos(TabHistPedidos, "DBGridHistPV", &DsHistPV);
    GradeHistPVI = itens(TabHistPedidos, "DBGridHistPVI", &DsHistPVI);
    GradeiPV = pedidos(TabPendentes, "DBGridiPV", &DsiPV);
    GradeiPVI = itens(TabPendentes, "DBGridiPVI", &DsiPVI);
    // The details follow their list's current row.
    QueryNF.AfterScroll = detalhe(QueryNFI, kItensNota, {"nfparcod", "nfnum", "nfserie", "nfempparcod"});
    // The pending and the past order lists reopen their items with the same statement, keyed by
    // order and company.
    QiPV.AfterScroll = detalhe(QiPVI, kItensPedido, {"pvcod", "pvempparcod"});
    QHistPV.AfterScroll = detalhe(QHistPVI, kItensPedido, {"pvcod", "pvempparcod"});

    // The financial extract in its four groups: purchases, credit limit,
    // open titles and the block.
    auto grupo = [](QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura, int altura) {
        auto *g = new TGroupBox(pai, QString::fromUtf8(titulo));
        g->SetName(QString::fromLatin1(nome));
        g->setGeometry(x, y, largura, altura);
        return g;
    };
    // The purchases, titles and block groups span the full width of 780. The limit group is 436
    // wide.
    GroupBoxCompras = grupo(TabFinanceiro, "GroupBoxCompras", "Dados das Compras", 8, 4, 780, 70);
    GroupBoxLimite = grupo(TabFinanceiro, "GroupBoxLimite", "Limite de Crédito", 8, 78, 436, 70);
    GroupBoxTitulos = grupo(TabFinanceiro, "GroupBoxTitulos", "Títulos Abertos", 8, 152, 780, 168);
    GroupBoxBloqueio = grupo(TabFinanceiro, "GroupBoxBloqueio", "Bloqueio", 8, 324, 780, 92);
    c = GroupBoxCompras;
    // The fixed edits fill the gaps between the table's fields on the same row. In purchases the
    // table uses x 8, 106 and 430, and these take 204, 317, 538 and 651; in the limit group the
    // table uses 8, 121 and 219, and Disponível takes 317.
    EditAcumulado = leitura(c, "EditAcumulado", "Acumulado", 204, kLinhaGrupo, 105);
    EditVencido = leitura(c, "EditVencido", "Vencido", 317, kLinhaGrupo, 105);
    EditMaiorCompra = leitura(c, "EditMaiorCompra", "Maior.Compra", 538, kLinhaGrupo, 105);
    EditMaiorAtraso = leitura(c, "EditMaiorAtraso", "Maior.Atraso", 651, kLinhaGrupo, 85);
    EditDisponivel = leitura(GroupBoxLimite, "EditDisponivel", "Disponível", 317, kLinhaGrupo, 105);
    c = GroupBoxTitulos;
    LabelTitulos = kv::RotuloEm(c, "", 8, 18);
    // These two queries are set up by hand instead of through PreparaConsultaLeitura.
    for (TQuery *q : {&QueryExt, &QueryVisitaCli})
        q->SetDatabase(vuzov);
    QueryExt.SetName(QStringLiteral("QueryExt"));
    QueryVisitaCli.SetName(QStringLiteral("QueryVisitaCli"));
    DsExt.SetDataSet(&QueryExt);
    DsVisitaCli.SetDataSet(&QueryVisitaCli);
    GradeTitulos = kv::GradeEm(c, "DBGridExt", &DsExt, 8, 36, 764, 124,
                               {{"docdvenc", "D.Venc"},
                                {"docdlan", "D.Lan"},
                                {"docsta", "Sta"},
                                {"tctdoc", "COB"},
                                {"docv", "Valor"},
                                {"atraso", "Atraso"},
                                {"juros", "Juros"},
                                {"montante", "Vl+Juros"},
                                {"docbancod", "Banco"},
                                {"docag", "Ag"},
                                {"doccc", "C.Corr"}});
    c = TabVisitasCli;
    kv::RotuloEm(c, "Histórico de Visitas", 8, 8);
    GradeVisitas = kv::GradeEm(c, "DBGridVisitas", &DsVisitaCli, 8, 26, 500, 300,
                               {{"visitas_data_realizacao", "Data de Realização"},
                                {"vend_realizou", "Vendedor que Realizou"},
                                {"visitas_cod_pedido", "Pedido"}});
    MemoVisitaCli = memoLeitura(c, "MemoVisitaCli", 516, 26, 300, 300);
    // The visit history already carries visitas_obs, so the memo is filled from the row without
    // another statement.
    QueryVisitaCli.AfterScroll = [this](TDataSet *d) {
        MemoVisitaCli->SetText(d->IsEmpty() ? QString() : d->FieldByName(QStringLiteral("visitas_obs"))->AsString());
    };

    // Rights of the routine current when the viewer is created: the visit
    // management's when opened from it.
    // The register and portfolio fields, flowed in rows under what each tab
    // already shows; the financial ones at their places in their groups.
    {
        // The array's index is CampoCliente::aba: 0 register, 1 portfolio, 2 purchases, 3 limit
        // and 4 block.
        QWidget *const abas[] = {TabCadastro, TabCarteira, GroupBoxCompras, GroupBoxLimite, GroupBoxBloqueio};
        // Flowing starts at y 232 on both tabs. On the register tab that is below the notes memo
        // (142 + 80); on the portfolio tab it is below the grid (22 + 200).
        int x[] = {8, 8}, y[] = {232, 232};
        for (const CampoCliente &f : kCamposCliente) {
            if (f.x >= 0) {
                leitura(abas[f.aba], f.nome, f.rotulo, f.x, kLinhaGrupo, f.largura);
                continue;
            }
            // A field that would pass x 800 starts a new row 48 lower. Example on the register
            // tab: IE at 8 (next x 176), Fantasia at 176 (next 484), Rua at 484 (484 + 300 = 784,
            // next 792). Bairro would reach 992, so it goes to x 8, y 280.
            if (x[f.aba] + f.largura > 800) {
                x[f.aba] = 8;
                y[f.aba] += 48;
            }
            leitura(abas[f.aba], f.nome, f.rotulo, x[f.aba], y[f.aba], f.largura);
            x[f.aba] += f.largura + 8;
        }
        // The block notes sit at x 174, right of the two table fields in that group: Bloqueado at
        // 8 (width 60) and Data at 76 (width 90).
        kv::RotuloEm(GroupBoxBloqueio, "Observações Sobre o Bloqueio", 174, kLinhaGrupo);
        MemoBloqueio = memoLeitura(GroupBoxBloqueio, "MemoBloqueio", 174, kLinhaGrupo + 15, 596, 48);
    }

    // The benefit list is filled once, before any customer is shown, because abreListasCliente
    // only selects an item in it.
    CarregaBeneficios();
    bool incluir = false;
    // Only the change and delete rights are kept. mostraEstado applies them to tbAlterar and
    // tbExcluir.
    VerificaPrivilegios(incluir, m_alterar, m_excluir);

    tbSair->OnClick = [this](TObject *) { Close(); };
    tbAlterar->OnClick = [this](TObject *) { tbAlterarClick(); };
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    tbExcluir->OnClick = [this](TObject *) { tbExcluirClick(); };
    sbIncluirComentario->OnClick = [this](TObject *) { sbIncluirComentarioClick(); };
    sbGravar->OnClick = [this](TObject *) { sbGravarClick(); };
    sbExcluirComentario->OnClick = [this](TObject *) { sbExcluirComentarioClick(); };
    // Builds a click handler from a dataset step such as First or Next. The step runs only when no
    // comment is being written and the thread is open; after it, the memos and buttons are
    // refreshed for the new row.
    auto navega = [this](void (TDataSet::*passo)()) {
        return [this, passo](TObject *) {
            if (m_comentario.isNull() && QComentario.Active()) {
                (QComentario.*passo)();
                mostraComentario();
                mostraEstado();
            }
        };
    };
    sbPrimeiro->OnClick = navega(&TDataSet::First);
    sbAnterior->OnClick = navega(&TDataSet::Prior);
    sbProximo->OnClick = navega(&TDataSet::Next);
    sbUltimo->OnClick = navega(&TDataSet::Last);
    // The mode is read at show time, after the caller has set it. Outside mode 'G' the visit
    // buttons are hidden and the comment button becomes "Responder".
    OnShow = [this](TObject *) {
        IniciaForm(this, nullptr);
        const bool supervisor = Modo == QLatin1Char('G');
        for (TSpeedButton *b : {tbAlterar, tbGravar, tbExcluir})
            b->setVisible(supervisor);
        sbIncluirComentario->SetCaption(supervisor ? QStringLiteral("Incluir") : QStringLiteral("Responder"));
        mostraEstado();
    };
    // Esc is swallowed and handled by Esc(); every other key goes to the shared key routine.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_ESCAPE) {
            k = 0;
            Esc();
        } else
            TeclaForm(nullptr, k, nullptr, this);
    };
    OnKeyPress = [this](TObject *, QChar &k) { TeclaPressionada(this, k); };
    // Closing the form closes every query, including ones that were never opened.
    OnClose = [this](TObject *, TCloseAction &) {
        FechaForm(this, nullptr);
        for (TQuery *q : {&QVisita, &QComentario, &QueryPVI, &QueryExt, &QueryVisitaCli, &QueryCliR, &QueryCliBan,
                          &QueryCliTC, &QueryCliRCA, &QueryCliPCred, &QueryNF, &QueryNFI, &QiPV, &QiPVI, &QHistPV,
                          &QHistPVI, &QDados})
            q->Close();
    };
    // The viewer always opens on the visit tab.
    PageControl1->SetActivePage(TabVisita);
}

// The code is kept for every later write and reload. The launching vendor is joined inner, so a
// visit without a matching par row for that vendor comes back empty; the realizing vendor is
// optional.
void TFrmManVisitasVisu::Abre(int visita)
{
    m_visita = visita;
    kv::AbreComValores(QVisita,
                       QStringLiteral("select visitas_cod, visitas_dlan,visitas_tipo,visitas_atend,visitas_nat,"
                                      "visitas_data_agendamento,visitas_data_realizacao,vl.pardes as vendlancou,"
                                      "vr.pardes as vendrealiz,visitas_cliparcod,visitas_cod_pedido,visitas_obs "
                                      "from visitas join par as vl on visitas_cod_vendedor=vl.parcod "
                                      "left join par as vr on visitas_cod_vendedor_realizou=vr.parcod "
                                      "where visitas_cod = :0"),
                       {visita});
    // Shows the loaded row and, through mostraVisita, the customer, the order and the comments.
    mostraVisita();
}

void TFrmManVisitasVisu::mostraVisita()
{
    // Fields are looked up by name on each use.
    auto campo = [this](const char *nome) { return QVisita.FieldByName(QLatin1String(nome)); };
    const bool vazia = QVisita.IsEmpty();
    // On an empty result, the code and the launch date are cleared explicitly.
    EditCodigo->SetText(vazia ? QString() : campo("visitas_cod")->AsString());
    DtAgendamento->SetDateTime(campo("visitas_data_agendamento")->AsDateTime());
    EditVendLancou->SetText(campo("vendlancou")->AsString());
    EditRealizacao->SetText(campo("visitas_data_realizacao")->IsNull()
                                ? QString()
                                : campo("visitas_data_realizacao")->AsDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    EditVendRealizou->SetText(campo("vendrealiz")->AsString());
    EditLancamento->SetText(vazia ? QString()
                                  : campo("visitas_dlan")->AsDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    MemoTexto->SetText(campo("visitas_obs")->AsString());
    // The stored columns hold single letters, which escolhe matches to the first letter of each
    // item.
    escolhe(ComboTipo, campo("visitas_tipo")->AsString());
    escolhe(ComboAtend, campo("visitas_atend")->AsString());
    escolhe(ComboNat, campo("visitas_nat")->AsString());
    // The customer and order tabs follow the visit. The comments reopen at their first row, the
    // newest, because of the descending order.
    mostraCliente(campo("visitas_cliparcod")->AsInteger());
    mostraPedido();
    abreComentarios(0);
}

void TFrmManVisitasVisu::mostraCliente(int cliente)
{
    // The four columns come back as one list. With no row, value() gives empty texts for every
    // edit.
    const QVariantList cadastro =
        RetornaValor(QStringLiteral("select pardes,parcnpjcpf,mundes,munufsigla from par left join mun on "
                                    "muncod=parmuncod where parcod=:0"),
                     cliente)
            .toList();
    // The code is padded to eight digits: 123 shows " Código => 00000123". Zero or less leaves the
    // label blank.
    LabelCodigoCliente->SetCaption(cliente > 0 ? QStringLiteral(" Código => ")
                                                     + QStringLiteral("%1").arg(cliente, 8, 10, QLatin1Char('0'))
                                               : QString());
    EditRazao->SetText(cadastro.value(0).toString());
    EditDocumento->SetText(FormataCNPJCPF(cadastro.value(1).toString()));
    EditCidade->SetText(cadastro.value(2).toString());
    EditUF->SetText(cadastro.value(3).toString());
    // Sales of every company; 0 without sales.
    const kv::Decimal acumulado = valorDe(
        QStringLiteral("select coalesce(vend.venda,0) from cli join par on cliparcod=parcod left join "
                                    "(select nfparcod,sum(nfvc) as venda from nf join opnf on nfopnfcod=opnfcod and "
                                    "opnftopnfcod='VE' and opnfnat='S' where nfparcod=:0 and nfsta<>'EX' group by "
                                    "nfparcod) as vend on vend.nfparcod=cliparcod where cliparcod=:1"),
        QVariantList{cliente, cliente});
    // The total is shown only when the customer's register row was found.
    EditAcumulado->SetText(cadastro.isEmpty() ? QString() : acumulado.format(u"#,#0.00"));
    // The available limit comes from the database function for the session's company and the
    // customer; null shows as 0.
    EditDisponivel->SetText(valorDe(QStringLiteral("select coalesce(f_calc_clilimdisp(:0,:1),0)"),
                                    QVariantList{CodigoEmpresa, cliente})
                                .format(u"#,##0.00"));
    // The open titles need the receivables' interest routine.
    QueryExt.Close();
    // An earlier error text is cleared before a new try.
    LabelTitulos->SetCaption(QString());
    try {
        // When the interest routine is missing, this throws before the titles query runs. QueryExt
        // stays closed and the label shows the exception's message.
        kv::ExigeJurosRecebiveis();
        // Delay counts the days past due, never below 0. Interest ('J') and the amount with
        // interest ('M') come from f_calc_juros, for receivable documents in the listed open
        // statuses only.
        kv::AbreComValores(
            QueryExt,
            QStringLiteral("select docdvenc,cast(docdlan as date) as docdlan,docsta,tctdoc,docv,case when "
                           "cast(now() as date)-docdvenc > 0 then cast(now() as date)-docdvenc else 0 end as atraso,"
                           "f_calc_juros(docempparcod,docdvenc,docv,'J') as juros,"
                           "f_calc_juros(docempparcod,docdvenc,docv,'M') as montante,docbancod,docag,doccc from doc "
                           "join cli on docdevparcod=cliparcod and (doctipo in ('CRC','CRO')) join tc on "
                           "doctccod=tccod where docsta in ('LA','DD','DR','RE','EP','PT') and docdevparcod=:0 "
                           "order by docdvenc"),
            {cliente});
    } catch (const Exception &e) {
        LabelTitulos->SetCaption(e.Message());
    }
    // Addresses, register fields and the lists of the customer file.
    abreListasCliente(cliente);
    // Only realized visits are listed, newest first. The realizing vendor is joined inner, so a
    // realized visit without a matching par row for that vendor does not appear.
    kv::AbreComValores(QueryVisitaCli,
                       QStringLiteral("select visitas_cod,visitas_data_agendamento,visitas_data_realizacao,"
                                      "visitas_cod_vendedor_realizou,visitas_cod_pedido,visitas_obs,vend_reali.pardes "
                                      "as vend_realizou from visitas join par as vend_reali on visitas_cliparcod=:0 "
                                      "and visitas_cod_vendedor_realizou=vend_reali.parcod where "
                                      "visitas_data_realizacao is not null order by visitas_data_realizacao desc"),
                       {cliente});
    QueryVisitaCli.First();
    // Called by hand so the memo shows the first visit's text even if First causes no scroll
    // event.
    if (QueryVisitaCli.AfterScroll)
        QueryVisitaCli.AfterScroll(&QueryVisitaCli);
}

void TFrmManVisitasVisu::abreListasCliente(int cliente)
{
    // The addresses, the benefit and the notes of the register.
    const QVariantList e =
        RetornaValor(QStringLiteral("select cliruaent,clibaient,clicepent,me.mundes,me.munufsigla,clifoneent,"
                                    "clifaxent,clicontent,clirefent,cliruacob,clibaicob,clicepcob,mc.mundes,"
                                    "mc.munufsigla,clifonecob,clifaxcob,clicontcob,clirefcob,clibeneficio,cliobs "
                                    "from cli left join mun as me on me.muncod=climuncodent left join mun as mc on "
                                    "mc.muncod=climuncodcob where cliparcod=:0"),
                     cliente)
            .toList();
    // The array follows the statement's columns 0 to 16. Column 8 is the delivery reference, which
    // goes to a memo, so nullptr skips it. Columns 17 to 19 are read separately below.
    TEdit *const enderecos[] = {EditRuaEnt,  EditBairroEnt, EditCepEnt, EditCidadeEnt, EditUFEnt, EditFoneEnt,
                                EditFaxEnt,  EditContatoEnt, nullptr,   EditRuaCob,    EditBairroCob, EditCepCob,
                                EditCidadeCob, EditUFCob,   EditFoneCob, EditFaxCob,   EditContatoCob};
    for (int i = 0; i < int(std::size(enderecos)); ++i)
        if (enderecos[i])
            enderecos[i]->SetText(e.value(i).toString());
    MemoRefEnt->SetText(e.value(8).toString());
    MemoRefCob->SetText(e.value(17).toString());
    MemoObsCli->SetText(e.value(19).toString());
    // The block notes come from their own statement.
    MemoBloqueio->SetText(RetornaValor(QStringLiteral("select clibloqobs from cli where cliparcod=:0"), cliente)
                              .toString());
    // Each expression is cast to text, so every value arrives as a string and is converted by its
    // CampoCliente kind.
    QStringList expressoes;
    for (const CampoCliente &f : kCamposCliente)
        expressoes << QStringLiteral("cast(") + QString::fromUtf8(f.expressao) + QStringLiteral(" as text)");
    // The vendor's name is joined only when the vendor is in rca. Otherwise the expression shows
    // the code followed by " - " and no name.
    const QVariantList valores =
        RetornaValor(QStringLiteral("select ") + expressoes.join(QLatin1Char(','))
                         + QStringLiteral(" from cli join par as p on p.parcod=cliparcod left join ra on racod=cliracod "
                                          "left join loc on loccod=cliloccod left join area_venda on "
                                          "av_codigo=cli_av_codigo left join par as prom on "
                                          "prom.parcod=clipromparcod left join lp on lpcod=clilpcod left join "
                                          "cliente_grupo on cg_codigo=cli_cg_codigo left join par as vend on "
                                          "vend.parcod=clircaparcod and exists (select 1 from rca where "
                                          "rcaparcod=clircaparcod) where cliparcod=:0"),
                     cliente)
            .toList();
    for (int i = 0; i < int(std::size(kCamposCliente)); ++i) {
        const CampoCliente &f = kCamposCliente[i];
        QString texto = valores.value(i).toString();
        // The first ten characters are read as yyyy-MM-dd and shown as dd/MM/yyyy. Text in another
        // form gives an invalid QDate, which shows as an empty string.
        if (!texto.isEmpty() && f.tipo == 'D')
            texto = QDate::fromString(texto.left(10), QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("dd/MM/yyyy"));
        else if (!texto.isEmpty() && f.tipo == 'V')
            texto = kv::Decimal::fromString(texto).format(u"#,##0.00");
        // The edit is found by its object name, as the constructor created it from the same table.
        // This relies on each table name being unique among the form's children.
        findChild<TEdit *>(QLatin1String(f.nome))->SetText(texto);
    }
    // A null benefit code selects no item. Otherwise the item is located by its code.
    ComboBeneficio->SetItemIndex(
        e.value(18).isNull() ? -1 : IndiceComboCodigo(ComboBeneficio, QString::number(e.value(18).toInt())));

    // The same single parameter serves every list statement below.
    const QVariantList um{cliente};
    kv::AbreComValores(QueryCliR,
                       QStringLiteral("select clircliparcod,clircod,clirtipo,case clirtipo when 'C' then "
                                      "'C - Comercial' when 'P' then 'P - Pessoal' else clirtipo end as tipo,"
                                      "clircontato,clirfone,clircel,cliremail from clir where clircliparcod = :0 "
                                      "order by clircod"),
                       um);
    kv::AbreComValores(QueryCliBan,
                       QStringLiteral("select clibanid,clibanbancod,(select bandes from ban where "
                                      "bancod=clibanbancod) as clibandes,clibanag,clibancc,clibanfone,clibancontato "
                                      "from cliban where clibancliparcod = :0 order by clibanid"),
                       um);
    kv::AbreComValores(QueryCliTC,
                       QStringLiteral("select clitctccod,(select tcdes from tc where tccod=clitctccod) as clitctcdes,"
                                      "clitcseq from clitc where clitccliparcod=:0 order by clitcseq,clitctccod"),
                       um);
    kv::AbreComValores(QueryCliRCA,
                       QStringLiteral("select clircarcaparcod,(select pardes from par where parcod=clircarcaparcod) "
                                      "as clircapardes from clirca where clircacliparcod=:0 order by "
                                      "clircarcaparcod"),
                       um);
    kv::AbreComValores(QueryCliPCred,
                       QStringLiteral("select clipcredcliparcod,clipcredpcredcod,(select pcreddes from pcred where "
                                      "pcredcod=clipcredpcredcod) as clipcreddes,cast(clipcredobs as varchar(254)) "
                                      "as clipcredobs from clipcred where clipcredcliparcod = :0 order by "
                                      "clipcredpcredcod"),
                       um);

    // The purchase figures: the largest sale, the longest delay of a paid
    // document and what is due and unpaid.
    kv::AbreComValores(
        QDados,
        QStringLiteral("select (select max(nfvc) from nf join opnf on opnftopnfcod='VE' and opnfcod=nfopnfcod where "
                       "nfparcod=:0 and nfsta<>'EX') as maior_compra,(select max(cast(docdpag as date)-docdvenco) "
                       "from doc where docdevparcod=:1 and docsta<>'EX') as maior_atraso,(select sum(docv) from doc "
                       "where docdevparcod=:2 and (docdpag is null) and docdvenc<=cast(now() as date) and "
                       "(docsta<>'EX')) as vencido"),
        {cliente, cliente, cliente});
    // Fields of the one summary row are looked up by name.
    auto dado = [this](const char *nome) { return QDados.FieldByName(QLatin1String(nome)); };
    // Null amounts stay blank instead of showing 0.00.
    EditMaiorCompra->SetText(dado("maior_compra")->IsNull() ? QString()
                                                            : dado("maior_compra")->AsDecimal().format(u"#,##0.00"));
    EditMaiorAtraso->SetText(dado("maior_atraso")->AsString());
    EditVencido->SetText(dado("vencido")->IsNull() ? QString() : dado("vencido")->AsDecimal().format(u"#,##0.00"));

    // Invoices and orders of every company, newest first; the item lists
    // follow the current row.
    QueryNFI.Close();
    // The invoice items are closed first. They are reopened only through QueryNF's AfterScroll,
    // keyed by the current invoice.
    kv::AbreComValores(QueryNF,
                       QStringLiteral("select nfempparcod,nfparcod,nfdemi,nfnum,nfserie,nfvc,nfsta,nfopnfcod,opnfdes,"
                                      "opnftopnfcod,nftranspcod,pardes,Cast((select pardes from par where "
                                      "parcod=nfrcaparcod) as varchar(254)) as Vendedor,nfvf,nfvs from nf join opnf "
                                      "on nfopnfcod=opnfcod left join par on nftranspcod=parcod where nfparcod=:0 "
                                      "order by nfdemi desc"),
                       um);
    // Both lists share kPedidosCliente, which ends on "pvsta ". Pending orders add "not in" the
    // four final statuses and the history adds "in" them, and both are ordered by launch date,
    // newest first.
    const std::pair<TQuery *, TQuery *> listas[] = {{&QiPV, &QiPVI}, {&QHistPV, &QHistPVI}};
    for (const auto &[lista, itens] : listas) {
        itens->Close();
        kv::AbreComValores(*lista,
                           QLatin1String(kPedidosCliente)
                               + (lista == &QiPV ? QStringLiteral("not in ('FT','EX','RJ','RE') ")
                                                 : QStringLiteral("in ('FT','EX','RJ','RE') "))
                               + QStringLiteral("order by pvdlanc desc"),
                           um);
    }
}

// The first item is a blank that stands for no benefit. Each other item is the id padded to 4, two
// spaces and the description padded to 60, in id order.
void TFrmManVisitasVisu::CarregaBeneficios()
{
    QStringList itens{QStringLiteral(" ")};
    const auto q = AbreConsulta(QStringLiteral("select ben_id,ben_des from beneficios order by ben_id"), {});
    for (; !q->Eof(); q->Next())
        itens << Alinha(q->Fields()[0]->AsString(), 4, QStringLiteral("e"), false) + QStringLiteral("  ")
                     + Alinha(q->Fields()[1]->AsString(), 60, QStringLiteral("e"), false);
    ComboBeneficio->SetItems(itens);
}

void TFrmManVisitasVisu::mostraPedido()
{
    // The order code comes from the loaded visit.
    const int pedido = QVisita.FieldByName(QStringLiteral("visitas_cod_pedido"))->AsInteger();
    // Only an order of the session's company that is not excluded is found. The columns are read
    // by position below: 0 code, 1 notes, 2 billing data, 3 vendor, 4 billing type, 5 plan, 6
    // operation, 7 value, 8 scheduled date, 9 customer's order, 10 freight and 11 insurance.
    const QVariantList cabecalho =
        RetornaValor(QStringLiteral("select pvcod,pvobs,pvdadoscob,(select pardes from par where parcod=pvparcod),"
                                    "(select tcdes from tc where tccod=pvtccod),(select ppdes from pp where "
                                    "ppcod=pvppcod),opnfdes||' - '||coalesce(opnfsta,''),pvvt,pvdprog,pvpedcli,pvfrete,"
                                    "pv_seguro from pv left join opnf "
                                    "on opnfcod=pvopnfcod where pvcod=:0 and pvempparcod=:1 and pvsta<>'EX'"),
                     QVariantList{pedido, CodigoEmpresa})
            .toList();
    // Both a positive code and a found header are needed. A visit pointing at another company's
    // order leaves every field blank.
    const bool temPedido = pedido > 0 && cabecalho.value(0).toInt() > 0;
    LabelCodigoPedido->SetCaption(temPedido ? QStringLiteral(" Código => ") + QString::number(pedido) : QString());
    MemoObsNota->SetText(temPedido ? cabecalho.value(1).toString() : QString());
    MemoDadosCobranca->SetText(temPedido ? cabecalho.value(2).toString() : QString());
    EditVendedorPedido->SetText(temPedido ? cabecalho.value(3).toString() : QString());
    EditCobranca->SetText(temPedido ? cabecalho.value(4).toString() : QString());
    EditPlano->SetText(temPedido ? cabecalho.value(5).toString() : QString());
    EditOperacao->SetText(temPedido ? cabecalho.value(6).toString() : QString());
    // An amount is shown only for a found order with a non-empty value. For example, a value of
    // 1234.5 shows as "1,234.50" in the format's separators.
    auto valor = [&](int i) {
        return temPedido && !cabecalho.value(i).isNull() && !cabecalho.value(i).toString().isEmpty()
                   ? kv::Decimal::fromString(cabecalho.value(i).toString()).format(u"#,##0.00")
                   : QString();
    };
    EditValorPedido->SetText(valor(7));
    EditFretePedido->SetText(valor(10));
    EditSeguroPedido->SetText(valor(11));
    // An invalid date, such as a missing one, leaves the edit blank.
    const QDate programado = cabecalho.value(8).toDate();
    EditProgramado->SetText(temPedido && programado.isValid() ? programado.toString(QStringLiteral("dd/MM/yyyy"))
                                                               : QString());
    EditPedidoCliente->SetText(temPedido ? cabecalho.value(9).toString() : QString());
    // Total and discount are null when the list price pvivv is not positive. A product without a
    // weight in uve counts as weight 0.
    kv::AbreComValores(QueryPVI,
                       QStringLiteral("select pviprocod,pviuvessegcod,pvipvempparcod,pvi_val_vendido,pvivvate,pviqtde,"
                                      "case when pvivv>0 then cast(pviqtde*pvivvate as numeric(14,4)) end as valortotal,"
                                      "case when pvivv>0 then cast((pvivv-pvivvate)/pvivv*100 as numeric(14,4)) end "
                                      "as desconto,cast(pviqtde-coalesce(pvi_qtde_bon,0) as numeric(14,4)) as "
                                      "qtde_vend,"
                                      "(select cast(segdes||' '||ssegdes as varchar(254)) from pro join seg on "
                                      "prosegcod=segcod join sseg on ssegcod=pviuvessegcod where procod=pviprocod) "
                                      "as prodes,coalesce((select uvepesob from uve where "
                                      "uveestempparcod=pvipvempparcod and uveestprocod=pviprocod and "
                                      "uvessegcod=pviuvessegcod),0) as peso from pvi join pv on pvcod=pvipvcod and "
                                      "pvempparcod=pvipvempparcod and pvsta<>'EX' where pvipvcod=:0 and "
                                      "pvipvempparcod=:1 order by pviseq"),
                       {pedido, CodigoEmpresa});
    // The weight is the sum of quantity times unit weight over the items. For example, 3 units of
    // 2.5 plus 2 of 1 give 9.5. The cursor then returns to the first item.
    kv::Decimal peso;
    for (QueryPVI.First(); !QueryPVI.Eof(); QueryPVI.Next())
        peso = peso
               + QueryPVI.FieldByName(QStringLiteral("pviqtde"))->AsDecimal()
                     * QueryPVI.FieldByName(QStringLiteral("peso"))->AsDecimal();
    QueryPVI.First();
    StatusBar1->Panels(2)->SetText(QStringLiteral("PESO TOTAL: ") + peso.toString());
}

// posicionar is the vc_id to land on after reopening, such as the comment just written. 0 stays on
// the first row, which is the newest because of the descending order.
void TFrmManVisitasVisu::abreComentarios(int posicionar)
{
    kv::AbreComValores(QComentario,
                       QStringLiteral("select vc_id,vc_visitas_cod,vc_c_lido,vc_c_usuparcod,vc_c_data,vc_r_lida,"
                                      "vc_r_usuparcod,vc_r_data from visita_comentario where vc_visitas_cod = :0 "
                                      "order  by vc_id desc"),
                       {m_visita});
    // Locate is skipped for 0; the cursor stays where opening put it.
    if (posicionar > 0)
        QComentario.Locate(QStringLiteral("vc_id"), posicionar);
    mostraComentario();
    mostraEstado();
}

void TFrmManVisitasVisu::mostraComentario()
{
    // Without an open, non-empty thread, every memo and label is cleared.
    const bool linha = QComentario.Active() && !QComentario.IsEmpty();
    // The comment and answer texts are fetched by id with their own statements, not carried in the
    // thread's list.
    const QVariant chave = linha ? QComentario.FieldByName(QStringLiteral("vc_id"))->Value() : QVariant();
    MemoComentario->SetText(
        linha ? RetornaValor(QStringLiteral("Select vc_comentario from visita_comentario where vc_id = :0"), chave)
                    .toString()
              : QString());
    MemoResposta->SetText(
        linha ? RetornaValor(QStringLiteral("Select vc_resposta from visita_comentario where vc_id = :0"), chave)
                    .toString()
              : QString());
    // The author label and the date label are filled only when a positive user code is stored. An
    // unanswered comment has no answer author, so its answer labels stay blank.
    auto autor = [&](const char *usuario, const char *quando, TLabel *de, TLabel *em) {
        const int codigo = linha ? QComentario.FieldByName(QLatin1String(usuario))->AsInteger() : 0;
        de->SetCaption(codigo > 0 ? QStringLiteral("De: ")
                                        + RetornaValor(QStringLiteral("select pardes from par where parcod =:0"),
                                                       codigo)
                                              .toString()
                                  : QString());
        em->SetCaption(codigo > 0 ? QStringLiteral("Data: ") + dataDe(QComentario.FieldByName(QLatin1String(quando)))
                                  : QString());
    };
    autor("vc_c_usuparcod", "vc_c_data", LabelDeComentario, LabelDataComentario);
    autor("vc_r_usuparcod", "vc_r_data", LabelDeResposta, LabelDataResposta);
}

void TFrmManVisitasVisu::mostraEstado()
{
    const bool supervisor = Modo == QLatin1Char('G');
    const bool visita = QVisita.Active() && !QVisita.IsEmpty();
    // Changing and deleting need a loaded visit, no edit in progress and the user's right for
    // each.
    tbAlterar->SetEnabled(!m_editandoVisita && visita && m_alterar);
    tbGravar->SetEnabled(m_editandoVisita);
    tbExcluir->SetEnabled(!m_editandoVisita && visita && m_excluir);
    // The date and the three lists are editable only while the visit is being changed.
    for (TComboBox *c : {ComboTipo, ComboAtend, ComboNat})
        c->SetEnabled(m_editandoVisita);
    DtAgendamento->SetEnabled(m_editandoVisita);

    const bool linha = QComentario.Active() && !QComentario.IsEmpty();
    const bool livre = m_comentario.isNull();
    // A new comment or answer can start only when none is in progress. In mode 'G' it can always
    // start; otherwise only when the current comment has vc_c_lido "N".
    sbIncluirComentario->SetEnabled(
        livre && (supervisor
                  || (linha && QComentario.FieldByName(QStringLiteral("vc_c_lido"))->AsString() == QLatin1String("N"))));
    // Saving is possible only while a comment or answer is in progress.
    sbGravar->SetEnabled(!livre);
    // A comment can be deleted only by the user whose code is stored as its author.
    sbExcluirComentario->SetEnabled(
        livre && linha
        && QComentario.FieldByName(QStringLiteral("vc_c_usuparcod"))->AsInteger() == FuncionarioUsuario().toInt());
    // Only the memo being written is writable: the comment in 'I', the answer in 'R'. Read-only
    // memos get the info background colour.
    MemoComentario->SetReadOnly(m_comentario != QLatin1Char('I'));
    MemoResposta->SetReadOnly(m_comentario != QLatin1Char('R'));
    for (TMemo *m : {MemoComentario, MemoResposta})
        m->SetColor(m->isReadOnly() ? clInfoBk : clWindow);
}

void TFrmManVisitasVisu::tbAlterarClick()
{
    // The enabled state from mostraEstado, with its rights, is checked again, so an activation of
    // a disabled button does nothing.
    if (!tbAlterar->isEnabled())
        return;
    m_editandoVisita = true;
    mostraEstado();
}

void TFrmManVisitasVisu::tbGravarClick()
{
    if (!m_editandoVisita)
        return;
    // The label of the type, the column names of the three without one.
    const std::pair<bool, QWidget *> vazios[] = {{ComboTipo->ItemIndex() < 0, ComboTipo},
                                                 {ComboAtend->ItemIndex() < 0, ComboAtend},
                                                 {ComboNat->ItemIndex() < 0, ComboNat}};
    const char *rotulos[] = {"Tipo", "visitas_atend", "visitas_nat"};
    // The first empty list in the order type, attendance and nature is reported and gets the
    // focus. Nothing is written until all three have a choice.
    for (int i = 0; i < 3; ++i)
        if (vazios[i].first) {
            Mensagem(QStringLiteral("É obrigatório o preenchimento do campo \"%1\"").arg(QLatin1String(rotulos[i])),
                     4);
            vazios[i].second->setFocus();
            return;
        }
    // New values in the same single-letter form as the stored columns.
    kv::AlteracaoVisita a;
    a.agendamento = DtAgendamento->DateTime();
    a.tipo = letra(ComboTipo);
    a.atendimento = letra(ComboAtend);
    a.natureza = letra(ComboNat);
    // What the screen loaded: only what the user changed is written.
    const auto carregada = [this] {
        auto inicial = [this](const char *coluna) {
            const QString texto = QVisita.FieldByName(QLatin1String(coluna))->AsString().trimmed();
            // Trimmed and cut to one letter, the same form as letra gives, so each pair compares
            // letter to letter.
            return texto.isEmpty() ? QChar() : texto.at(0);
        };
        kv::AlteracaoVisita c;
        c.agendamento = QVisita.FieldByName(QStringLiteral("visitas_data_agendamento"))->AsDateTime();
        c.tipo = inicial("visitas_tipo");
        c.atendimento = inicial("visitas_atend");
        c.natureza = inicial("visitas_nat");
        return c;
    }();
    // On failure, edit mode stays on and the user's choices remain.
    if (!kv::ComAviso([&] { kv::GravaVisita(m_visita, a, carregada); }))
        return;
    m_editandoVisita = false;
    // Reloading refreshes every tab from the written row.
    Abre(m_visita);
}

void TFrmManVisitasVisu::tbExcluirClick()
{
    // Deleting needs the enabled button and a Yes to the question.
    if (!tbExcluir->isEnabled()
        || Mensagem(QStringLiteral("Tem certeza que deseja excluir esta visita?"), 16) != mrYes)
        return;
    // A failure leaves the visit and its comments as they were, unreported.
    try {
        kv::ExcluiVisita(m_visita);
    } catch (const Exception &) {
    }
    // The reload shows the result: an empty visit after a deletion, or the unchanged visit
    // otherwise.
    Abre(m_visita);
}

void TFrmManVisitasVisu::sbIncluirComentarioClick()
{
    if (!sbIncluirComentario->isEnabled())
        return;
    // In mode 'G' a new comment starts, with both memos cleared. Otherwise the current comment
    // stays visible and only its answer memo opens.
    if (Modo == QLatin1Char('G')) {
        m_comentario = QLatin1Char('I');
        MemoComentario->SetText(QString());
        MemoResposta->SetText(QString());
    } else
        m_comentario = QLatin1Char('R');
    mostraEstado();
}

void TFrmManVisitasVisu::sbGravarClick()
{
    if (m_comentario.isNull())
        return;
    const int eu = FuncionarioUsuario().toInt();
    // For 'I', the key is the new comment's id returned by IncluiComentario; for 'R', it is what
    // RespondeComentario returns. Either way it is used to reposition the thread.
    int chave = 0;
    const bool gravou = kv::ComAviso([&] {
        chave = m_comentario == QLatin1Char('I')
                    ? kv::IncluiComentario(m_visita, eu, MemoComentario->Text())
                    : kv::RespondeComentario(QComentario.FieldByName(QStringLiteral("vc_id"))->AsInteger(), eu,
                                             MemoResposta->Text());
    });
    if (!gravou)
        return;
    // The state is cleared before reopening, so mostraEstado sees no comment in progress.
    m_comentario = QChar();
    abreComentarios(chave);
}

void TFrmManVisitasVisu::sbExcluirComentarioClick()
{
    if (!sbExcluirComentario->isEnabled()
        || Mensagem(QStringLiteral("Tem certeza que deseja excluir este comentário?"), 16) != mrYes)
        return;
    // The key is read before the delete, while the row still exists.
    const int chave = QComentario.FieldByName(QStringLiteral("vc_id"))->AsInteger();
    if (kv::ComAviso([&] { kv::ExcluiComentario(chave, FuncionarioUsuario().toInt()); }))
        abreComentarios(0);
}

void TFrmManVisitasVisu::Esc()
{
    // Esc works in three steps: it first drops a comment in progress, restoring the memos from the
    // database. Without an edit it closes the viewer. During a visit edit it asks first.
    if (!m_comentario.isNull()) {
        m_comentario = QChar();
        mostraComentario();
        mostraEstado();
    } else if (!m_editandoVisita)
        Close();
    else if (Mensagem(QStringLiteral("Deseja realmente cancelar a alteração desta visita?"), 16) == mrYes) {
        m_editandoVisita = false;
        // Leaving edit mode and redrawing from QVisita discards the user's choices. The chain
        // through abreComentarios calls mostraEstado, which turns the lists read-only again.
        mostraVisita();
    }
}

namespace kv {

void ExecutaVisualizacaoVisita(int visita, QChar modo)
{
    // The viewer lives on the stack for the length of the modal loop.
    TFrmManVisitasVisu viewer;
    // The mode is set before Abre and ShowModal, because mostraEstado and OnShow read it.
    viewer.Modo = modo;
    viewer.Abre(visita);
    viewer.ShowModal();
}

} // namespace kv
