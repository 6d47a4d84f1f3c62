#include "commercial/visits/TFrmManVisitasVisu.h"

#include "commercial/visits/RotinasVisita.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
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

TEdit *leitura(QWidget *pai, const char *nome, const char *rotulo, int x, int y, int largura)
{
    return kv::LeituraEm(pai, nome, rotulo, x, y, largura);
}

TSpeedButton *botao(QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura)
{
    auto *b = new TSpeedButton(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(QString::fromUtf8(titulo));
    b->SetBounds(x, y, largura, 26);
    return b;
}

// A list's item of the stored code (its first letter), none for another.
void escolhe(TComboBox *lista, const QString &codigo)
{
    int indice = -1;
    for (int i = 0; i < lista->Items().size(); ++i)
        if (!codigo.isEmpty() && lista->Items()[i].startsWith(codigo.trimmed()))
            indice = i;
    lista->SetItemIndex(indice);
}

QChar letra(const TComboBox *lista)
{
    return lista->ItemIndex() < 0 ? QChar() : lista->Text().at(0);
}

// A number the statement gives, exactly; 0 without a row.
kv::Decimal valorDe(const QString &sql, const QVariantList &valores)
{
    const auto q = AbreConsulta(sql, valores);
    return q->Eof() ? kv::Decimal() : q->Fields()[0]->AsDecimal();
}

QString dataDe(const TField *f)
{
    return f->IsNull() ? QString() : f->AsDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TFrmManVisitasVisu::TFrmManVisitasVisu(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FrmManVisitasVisu"));
    SetCaption(QStringLiteral("Visita"));
    SetKeyPreview(true);
    resize(900, 640);
    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));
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
    tbAlterar = botao(v, "tbAlterar", "&Alterar", 560, 72, 80);
    tbAlterar->SetHint(QStringLiteral("Altera dados do registro"));
    tbGravar = botao(v, "tbGravar", "&Gravar", 644, 72, 80);
    tbGravar->SetHint(QStringLiteral("Grava registro"));
    tbExcluir = botao(v, "tbExcluir", "&Excluir", 728, 72, 80);
    kv::RotuloEm(v, "Texto da Visita", 8, 106);
    MemoTexto = new TMemo(v);
    MemoTexto->SetName(QStringLiteral("MemoTexto"));
    MemoTexto->SetBounds(8, 124, 860, 80);
    MemoTexto->SetReadOnly(true);
    kv::RotuloEm(v, "Comentário", 8, 212);
    MemoComentario = new TMemo(v);
    MemoComentario->SetName(QStringLiteral("MemoComentario"));
    MemoComentario->SetBounds(8, 230, 425, 140);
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
    GradePedido = kv::GradeEm(TabPedido, "DBGrid2", &DsPVI, 8, 124, 850, 240,
                              {{"pviprocod", "Código"},
                               {"prodes", "Descrição"},
                               {"pvi_val_vendido", "Vl. Vendido"},
                               {"pvivvate", "Vl. Atendido"},
                               {"pviqtde", "Qtde."},
                               {"valortotal", "Vl. Total"}});

    QWidget *c = TabCliente;
    LabelCodigoCliente = kv::RotuloEm(c, "", 8, 8);
    EditRazao = leitura(c, "EditRazao", "Razão Social / Nome", 8, 28, 360);
    EditDocumento = leitura(c, "EditDocumento", "C.N.P.J./C.P.F.", 376, 28, 160);
    EditCidade = leitura(c, "EditCidade", "Cidade", 544, 28, 200);
    EditUF = leitura(c, "EditUF", "UF", 752, 28, 40);
    EditAcumulado = leitura(c, "EditAcumulado", "Acumulado", 8, 76, 120);
    EditDisponivel = leitura(c, "EditDisponivel", "Disponível", 136, 76, 120);
    kv::RotuloEm(c, "Títulos Abertos", 8, 124);
    LabelTitulos = kv::RotuloEm(c, "", 120, 124);
    for (TQuery *q : {&QueryExt, &QueryVisitaCli})
        q->SetDatabase(vuzov);
    QueryExt.SetName(QStringLiteral("QueryExt"));
    QueryVisitaCli.SetName(QStringLiteral("QueryVisitaCli"));
    DsExt.SetDataSet(&QueryExt);
    DsVisitaCli.SetDataSet(&QueryVisitaCli);
    GradeTitulos = kv::GradeEm(c, "DBGridExt", &DsExt, 8, 142, 860, 150,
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
    kv::RotuloEm(c, "Histórico de Visitas", 8, 300);
    GradeVisitas = kv::GradeEm(c, "DBGridVisitas", &DsVisitaCli, 8, 318, 500, 150,
                               {{"visitas_data_realizacao", "Data de Realização"},
                                {"vend_realizou", "Vendedor que Realizou"},
                                {"visitas_cod_pedido", "Pedido"}});
    MemoVisitaCli = new TMemo(c);
    MemoVisitaCli->SetName(QStringLiteral("MemoVisitaCli"));
    MemoVisitaCli->SetBounds(516, 318, 352, 150);
    MemoVisitaCli->SetReadOnly(true);
    QueryVisitaCli.AfterScroll = [this](TDataSet *d) {
        MemoVisitaCli->SetText(d->IsEmpty() ? QString() : d->FieldByName(QStringLiteral("visitas_obs"))->AsString());
    };

    // Rights of the routine current when the viewer is created: the visit
    // management's when opened from it.
    bool incluir = false;
    VerificaPrivilegios(incluir, m_alterar, m_excluir);

    tbSair->OnClick = [this](TObject *) { Close(); };
    tbAlterar->OnClick = [this](TObject *) { tbAlterarClick(); };
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    tbExcluir->OnClick = [this](TObject *) { tbExcluirClick(); };
    sbIncluirComentario->OnClick = [this](TObject *) { sbIncluirComentarioClick(); };
    sbGravar->OnClick = [this](TObject *) { sbGravarClick(); };
    sbExcluirComentario->OnClick = [this](TObject *) { sbExcluirComentarioClick(); };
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
    OnShow = [this](TObject *) {
        IniciaForm(this, nullptr);
        const bool supervisor = Modo == QLatin1Char('G');
        for (TSpeedButton *b : {tbAlterar, tbGravar, tbExcluir})
            b->setVisible(supervisor);
        sbIncluirComentario->SetCaption(supervisor ? QStringLiteral("Incluir") : QStringLiteral("Responder"));
        mostraEstado();
    };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_ESCAPE) {
            k = 0;
            Esc();
        } else
            TeclaForm(nullptr, k, nullptr, this);
    };
    OnKeyPress = [this](TObject *, QChar &k) { TeclaPressionada(this, k); };
    OnClose = [this](TObject *, TCloseAction &) {
        FechaForm(this, nullptr);
        for (TQuery *q : {&QVisita, &QComentario, &QueryPVI, &QueryExt, &QueryVisitaCli})
            q->Close();
    };
    PageControl1->SetActivePage(TabVisita);
}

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
    mostraVisita();
}

void TFrmManVisitasVisu::mostraVisita()
{
    auto campo = [this](const char *nome) { return QVisita.FieldByName(QLatin1String(nome)); };
    const bool vazia = QVisita.IsEmpty();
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
    escolhe(ComboTipo, campo("visitas_tipo")->AsString());
    escolhe(ComboAtend, campo("visitas_atend")->AsString());
    escolhe(ComboNat, campo("visitas_nat")->AsString());
    mostraCliente(campo("visitas_cliparcod")->AsInteger());
    mostraPedido();
    abreComentarios(0);
}

void TFrmManVisitasVisu::mostraCliente(int cliente)
{
    const QVariantList cadastro =
        RetornaValor(QStringLiteral("select pardes,parcnpjcpf,mundes,munufsigla from par left join mun on "
                                    "muncod=parmuncod where parcod=:0"),
                     cliente)
            .toList();
    LabelCodigoCliente->SetCaption(cliente > 0 ? QStringLiteral(" Código => ")
                                                     + QStringLiteral("%1").arg(cliente, 8, 10, QLatin1Char('0'))
                                               : QString());
    EditRazao->SetText(cadastro.value(0).toString());
    EditDocumento->SetText(cadastro.value(1).toString());
    EditCidade->SetText(cadastro.value(2).toString());
    EditUF->SetText(cadastro.value(3).toString());
    // Sales of every company; 0 without sales.
    const kv::Decimal acumulado = valorDe(
        QStringLiteral("select coalesce(vend.venda,0) from cli join par on cliparcod=parcod left join "
                                    "(select nfparcod,sum(nfvc) as venda from nf join opnf on nfopnfcod=opnfcod and "
                                    "opnftopnfcod='VE' and opnfnat='S' where nfparcod=:0 and nfsta<>'EX' group by "
                                    "nfparcod) as vend on vend.nfparcod=cliparcod where cliparcod=:1"),
        QVariantList{cliente, cliente});
    EditAcumulado->SetText(cadastro.isEmpty() ? QString() : acumulado.format(u"#,#0.00"));
    EditDisponivel->SetText(valorDe(QStringLiteral("select coalesce(f_calc_clilimdisp(:0,:1),0)"),
                                    QVariantList{CodigoEmpresa, cliente})
                                .format(u"#,##0.00"));
    // The open titles need the receivables' interest routine.
    QueryExt.Close();
    LabelTitulos->SetCaption(QString());
    try {
        kv::ExigeJurosRecebiveis();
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
    kv::AbreComValores(QueryVisitaCli,
                       QStringLiteral("select visitas_cod,visitas_data_agendamento,visitas_data_realizacao,"
                                      "visitas_cod_vendedor_realizou,visitas_cod_pedido,visitas_obs,vend_reali.pardes "
                                      "as vend_realizou from visitas join par as vend_reali on visitas_cliparcod=:0 "
                                      "and visitas_cod_vendedor_realizou=vend_reali.parcod where "
                                      "visitas_data_realizacao is not null order by visitas_data_realizacao desc"),
                       {cliente});
    QueryVisitaCli.First();
    if (QueryVisitaCli.AfterScroll)
        QueryVisitaCli.AfterScroll(&QueryVisitaCli);
}

void TFrmManVisitasVisu::mostraPedido()
{
    const int pedido = QVisita.FieldByName(QStringLiteral("visitas_cod_pedido"))->AsInteger();
    const QVariantList cabecalho =
        RetornaValor(QStringLiteral("select pvcod,pvobs,pvdadoscob,(select pardes from par where parcod=pvparcod),"
                                    "(select tcdes from tc where tccod=pvtccod),(select ppdes from pp where "
                                    "ppcod=pvppcod),opnfdes||' - '||coalesce(opnfsta,''),pvvt from pv left join opnf "
                                    "on opnfcod=pvopnfcod where pvcod=:0 and pvempparcod=:1 and pvsta<>'EX'"),
                     QVariantList{pedido, CodigoEmpresa})
            .toList();
    const bool temPedido = pedido > 0 && cabecalho.value(0).toInt() > 0;
    LabelCodigoPedido->SetCaption(temPedido ? QStringLiteral(" Código => ") + QString::number(pedido) : QString());
    MemoObsNota->SetText(temPedido ? cabecalho.value(1).toString() : QString());
    MemoDadosCobranca->SetText(temPedido ? cabecalho.value(2).toString() : QString());
    EditVendedorPedido->SetText(temPedido ? cabecalho.value(3).toString() : QString());
    EditCobranca->SetText(temPedido ? cabecalho.value(4).toString() : QString());
    EditPlano->SetText(temPedido ? cabecalho.value(5).toString() : QString());
    EditOperacao->SetText(temPedido ? cabecalho.value(6).toString() : QString());
    EditValorPedido->SetText(temPedido ? cabecalho.value(7).toString() : QString());
    kv::AbreComValores(QueryPVI,
                       QStringLiteral("select pviprocod,pviuvessegcod,pvipvempparcod,pvi_val_vendido,pvivvate,pviqtde,"
                                      "cast(pviqtde*pvivvate as numeric(14,4)) as valortotal,"
                                      "(select cast(segdes||' '||ssegdes as varchar(254)) from pro join seg on "
                                      "prosegcod=segcod join sseg on ssegcod=pviuvessegcod where procod=pviprocod) "
                                      "as prodes,coalesce((select uvepesob from uve where "
                                      "uveestempparcod=pvipvempparcod and uveestprocod=pviprocod and "
                                      "uvessegcod=pviuvessegcod),0) as peso from pvi join pv on pvcod=pvipvcod and "
                                      "pvempparcod=pvipvempparcod and pvsta<>'EX' where pvipvcod=:0 and "
                                      "pvipvempparcod=:1"),
                       {pedido, CodigoEmpresa});
    kv::Decimal peso;
    for (QueryPVI.First(); !QueryPVI.Eof(); QueryPVI.Next())
        peso = peso
               + QueryPVI.FieldByName(QStringLiteral("pviqtde"))->AsDecimal()
                     * QueryPVI.FieldByName(QStringLiteral("peso"))->AsDecimal();
    QueryPVI.First();
    StatusBar1->Panels(2)->SetText(QStringLiteral("PESO TOTAL: ") + peso.toString());
}

void TFrmManVisitasVisu::abreComentarios(int posicionar)
{
    kv::AbreComValores(QComentario,
                       QStringLiteral("select vc_id,vc_visitas_cod,vc_c_lido,vc_c_usuparcod,vc_c_data,vc_r_lida,"
                                      "vc_r_usuparcod,vc_r_data from visita_comentario where vc_visitas_cod = :0 "
                                      "order  by vc_id desc"),
                       {m_visita});
    if (posicionar > 0)
        QComentario.Locate(QStringLiteral("vc_id"), posicionar);
    mostraComentario();
    mostraEstado();
}

void TFrmManVisitasVisu::mostraComentario()
{
    const bool linha = QComentario.Active() && !QComentario.IsEmpty();
    const QVariant chave = linha ? QComentario.FieldByName(QStringLiteral("vc_id"))->Value() : QVariant();
    MemoComentario->SetText(
        linha ? RetornaValor(QStringLiteral("Select vc_comentario from visita_comentario where vc_id = :0"), chave)
                    .toString()
              : QString());
    MemoResposta->SetText(
        linha ? RetornaValor(QStringLiteral("Select vc_resposta from visita_comentario where vc_id = :0"), chave)
                    .toString()
              : QString());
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
    tbAlterar->SetEnabled(!m_editandoVisita && visita && m_alterar);
    tbGravar->SetEnabled(m_editandoVisita);
    tbExcluir->SetEnabled(!m_editandoVisita && visita && m_excluir);
    for (TComboBox *c : {ComboTipo, ComboAtend, ComboNat})
        c->SetEnabled(m_editandoVisita);
    DtAgendamento->SetEnabled(m_editandoVisita);

    const bool linha = QComentario.Active() && !QComentario.IsEmpty();
    const bool livre = m_comentario.isNull();
    sbIncluirComentario->SetEnabled(
        livre && (supervisor
                  || (linha && QComentario.FieldByName(QStringLiteral("vc_c_lido"))->AsString() == QLatin1String("N"))));
    sbGravar->SetEnabled(!livre);
    sbExcluirComentario->SetEnabled(
        livre && linha
        && QComentario.FieldByName(QStringLiteral("vc_c_usuparcod"))->AsInteger() == FuncionarioUsuario().toInt());
    MemoComentario->SetReadOnly(m_comentario != QLatin1Char('I'));
    MemoResposta->SetReadOnly(m_comentario != QLatin1Char('R'));
    for (TMemo *m : {MemoComentario, MemoResposta})
        m->SetColor(m->isReadOnly() ? clInfoBk : clWindow);
}

void TFrmManVisitasVisu::tbAlterarClick()
{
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
    for (int i = 0; i < 3; ++i)
        if (vazios[i].first) {
            Mensagem(QStringLiteral("É obrigatório o preenchimento do campo \"%1\"").arg(QLatin1String(rotulos[i])),
                     4);
            vazios[i].second->setFocus();
            return;
        }
    kv::AlteracaoVisita a;
    a.agendamento = DtAgendamento->DateTime();
    a.tipo = letra(ComboTipo);
    a.atendimento = letra(ComboAtend);
    a.natureza = letra(ComboNat);
    if (!kv::ComAviso([&] { kv::GravaVisita(m_visita, a); }))
        return;
    m_editandoVisita = false;
    Abre(m_visita);
}

void TFrmManVisitasVisu::tbExcluirClick()
{
    if (!tbExcluir->isEnabled()
        || Mensagem(QStringLiteral("Tem certeza que deseja excluir esta visita?"), 16) != mrYes)
        return;
    // A failure leaves the visit and its comments as they were, unreported.
    try {
        kv::ExcluiVisita(m_visita);
    } catch (const Exception &) {
    }
    Abre(m_visita);
}

void TFrmManVisitasVisu::sbIncluirComentarioClick()
{
    if (!sbIncluirComentario->isEnabled())
        return;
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
    int chave = 0;
    const bool gravou = kv::ComAviso([&] {
        chave = m_comentario == QLatin1Char('I')
                    ? kv::IncluiComentario(m_visita, eu, MemoComentario->Text())
                    : kv::RespondeComentario(QComentario.FieldByName(QStringLiteral("vc_id"))->AsInteger(), eu,
                                             MemoResposta->Text());
    });
    if (!gravou)
        return;
    m_comentario = QChar();
    abreComentarios(chave);
}

void TFrmManVisitasVisu::sbExcluirComentarioClick()
{
    if (!sbExcluirComentario->isEnabled()
        || Mensagem(QStringLiteral("Tem certeza que deseja excluir este comentário?"), 16) != mrYes)
        return;
    const int chave = QComentario.FieldByName(QStringLiteral("vc_id"))->AsInteger();
    if (kv::ComAviso([&] { kv::ExcluiComentario(chave, FuncionarioUsuario().toInt()); }))
        abreComentarios(0);
}

void TFrmManVisitasVisu::Esc()
{
    if (!m_comentario.isNull()) {
        m_comentario = QChar();
        mostraComentario();
        mostraEstado();
    } else if (!m_editandoVisita)
        Close();
    else if (Mensagem(QStringLiteral("Deseja realmente cancelar a alteração desta visita?"), 16) == mrYes) {
        m_editandoVisita = false;
        mostraVisita();
    }
}

namespace kv {

void ExecutaVisualizacaoVisita(int visita, QChar modo)
{
    TFrmManVisitasVisu viewer;
    viewer.Modo = modo;
    viewer.Abre(visita);
    viewer.ShowModal();
}

} // namespace kv
