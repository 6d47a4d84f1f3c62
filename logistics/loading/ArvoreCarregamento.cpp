/*
 * Builds and edits the order tree of a loading. Monta turns ordered query rows into route,
 * locality, customer and order nodes. The nodes are kept in one vector and linked by index, with a
 * hash from company and order to the order's node. Alterna and Recusa change marks only through
 * defineMarca, which records each change for TomaAlterados, and they move order totals between the
 * free totals and the caller. The mark helpers keep every ancestor of a marked node marked, so
 * marcaPais can stop at the first marked ancestor and desmarcaPais at the first ancestor with a
 * marked child. Each node text puts its code as the first digits, which CodigoNo and EmpresaNo
 * read back.
 */
#include "logistics/loading/ArvoreCarregamento.h"

#include "core/RotinasTexto.h"

namespace kv {

namespace {

// Ints passed by the Texto functions arrive here converted to Decimal and are formatted with the
// given mask.
QString formataArvore(const Decimal &valor, const char *mascara)
{
    return valor.format(QString::fromLatin1(mascara));
}

// The digits starting at `inicio`, as a number; 0 when there are none.
int digitosEm(const QString &texto, qsizetype inicio)
{
    // Scans forward while digits last: for "EMP:12  NF" with inicio 4 the run is "12", giving 12;
    // a non-digit at inicio, or inicio at the end, gives 0.
    qsizetype fim = inicio;
    while (fim < texto.size() && texto.at(fim).isDigit())
        ++fim;
    return fim > inicio ? texto.mid(inicio, fim - inicio).toInt() : 0;
}

} // namespace

QString TextoRota(int rota, const QString &descricao)
{
    // The code, padded to eight digits, follows a label with no digits, so CodigoNo reads it back
    // as the first run of digits.
    return QStringLiteral("ROTA: ") + Alinha(formataArvore(rota, "00000000"), 10, QStringLiteral("e"), false) + descricao;
}

QString TextoLocalidade(int localidade, const QString &descricao)
{
    return QStringLiteral("LOCALIDADE: ") + Alinha(formataArvore(localidade, "00000000"), 10, QStringLiteral("e"), false)
           + descricao;
}

QString TextoCliente(int cliente, const QString &razao, const QString &fantasia)
{
    return QStringLiteral("CLIENTE: ") + Alinha(formataArvore(cliente, "00000000"), 10, QStringLiteral("e"), false)
           + razao + QStringLiteral("   FANTASIA: ") + fantasia;
}

QString TextoPedido(const PedidoArvore &p)
{
    const QString e = QStringLiteral("e");
    const QString d = QStringLiteral("d");
    QString texto = p.notaFiscal < 1 ? QStringLiteral("PEDIDO:") : QStringLiteral("PEDIDO: ");
    // The label holds no digits, so the order number stays the first run for CodigoNo, and the
    // company number follows "EMP:" directly for EmpresaNo.
    texto += Alinha(formataArvore(p.pvcod, "#0000"), 7, e, false) + QStringLiteral("EMP:") + QString::number(p.empresa)
             + QStringLiteral("  ");
    // A notaFiscal of 0 or less leaves the NF field out.
    if (p.notaFiscal >= 1)
        texto += QStringLiteral("NF:") + Alinha(formataArvore(p.notaFiscal, "#0000"), 7, e, false);
    texto += QStringLiteral("VALOR:") + Alinha(formataArvore(p.valor, "#,##0.00"), 9, d, false) + QStringLiteral("  ")
             + QStringLiteral("OPER:")
             + Alinha(QString::number(p.operacao) + QLatin1Char('-') + p.tipoOperacao, 10, e, false)
             + QStringLiteral("DT:")
             + Alinha(p.lancamento.isValid() ? p.lancamento.toString(QStringLiteral("dd/MM/yyyy")) : QString(), 12, e,
                      false)
             + QStringLiteral("QT.ITENS:") + Alinha(formataArvore(p.itens, "000"), 5, e, false) + QStringLiteral("  PESO:")
             + Alinha(formataArvore(p.peso, "#,##0.00"), 9, d, false) + QStringLiteral("  VOL:")
             + Alinha(formataArvore(p.volume, "#,##0.00"), 9, d, false);
    return texto;
}

int CodigoNo(const QString &texto)
{
    // The first digit found anywhere starts the run, so a route text yields the route code; a text
    // with no digit gives 0.
    for (qsizetype i = 0; i < texto.size(); ++i)
        if (texto.at(i).isDigit())
            return digitosEm(texto, i);
    return 0;
}

int EmpresaNo(const QString &texto)
{
    // For "...EMP:12  NF:..." this reads 12; a text without "EMP:", such as a group node's, gives
    // 0.
    const qsizetype i = texto.indexOf(QLatin1String("EMP:"));
    return i < 0 ? 0 : digitosEm(texto, i + 4);
}

void ArvoreCarregamento::Limpa()
{
    // Pending changes are cleared too, so a rebuild reports no marks of the old tree.
    m_nos.clear();
    m_raizes.clear();
    m_pedidos.clear();
    m_noDoPedido.clear();
    m_livres = TotaisCarregamento();
    m_alterados.clear();
}

int ArvoreCarregamento::novoNo(int nivel, int pai, int codigo, const QString &texto)
{
    NoArvore no;
    no.nivel = nivel;
    no.pai = pai;
    no.codigo = codigo;
    no.texto = texto;
    m_nos.push_back(std::move(no));
    // A node's index is its place in m_nos; nodes are only removed by Limpa, so indices stay valid
    // as parent and child links.
    const int indice = int(m_nos.size()) - 1;
    if (pai >= 0)
        m_nos[size_t(pai)].filhos.push_back(indice);
    else
        m_raizes.push_back(indice);
    return indice;
}

void ArvoreCarregamento::Monta(std::vector<PedidoArvore> pedidos, int carregamento)
{
    Limpa();
    m_pedidos = std::move(pedidos);
    m_nos.reserve(m_pedidos.size() * 2);
    int rota = -1, localidade = -1, cliente = -1;
    // Groups change only when a key differs from the previous row, so unordered rows would split
    // one route into several nodes; anterior points into m_pedidos, which is not resized in the
    // loop.
    const PedidoArvore *anterior = nullptr;
    for (size_t i = 0; i < m_pedidos.size(); ++i) {
        const PedidoArvore &p = m_pedidos[i];
        const bool novaRota = !anterior || p.rota != anterior->rota;
        // A locality belongs to one route; a new route starts its own
        // locality and customer nodes all the same.
        const bool novaLocalidade = novaRota || p.localidade != anterior->localidade;
        const bool novoCliente = novaLocalidade || p.cliente != anterior->cliente;
        if (novaRota)
            rota = novoNo(0, -1, p.rota, TextoRota(p.rota, p.rotades));
        if (novaLocalidade)
            localidade = novoNo(1, rota, p.localidade, TextoLocalidade(p.localidade, p.locdes));
        if (novoCliente)
            cliente = novoNo(2, localidade, p.cliente, TextoCliente(p.cliente, p.pardes, p.parfan));
        const int no = novoNo(3, cliente, p.pvcod, TextoPedido(p));
        m_nos[size_t(no)].pedido = int(i);
        // Keyed by company and order, so the same order number in two companies maps to two nodes;
        // a repeated pair keeps the later node.
        m_noDoPedido.insert(chave(p.pvcod, p.empresa), no);

        // A customer node counts one delivery, by its first order.
        TotaisCarregamento t = TotaisPedido(p);
        t.entregas = p.Entrega() && novoCliente ? 1 : 0;
        // Each group on the path gets the order's totals, so a route's resumo is the sum over all
        // its orders.
        for (const int grupo : {rota, localidade, cliente})
            m_nos[size_t(grupo)].resumo += t;
        // Only rows in no loading count as free; rows of the loading being edited are marked
        // instead, and rows of any other loading count in neither.
        if (p.carregamento == 0)
            m_livres += t;
        if (carregamento > 0 && p.carregamento == carregamento) {
            // The mark is set directly here; marcaPais then stops at an ancestor already marked by
            // an earlier order of the same group.
            m_nos[size_t(no)].marca = MarcaMarcado;
            marcaPais(no);
        }
        anterior = &p;
    }
    // Marks recorded by marcaPais during the build are dropped, so the first TomaAlterados reports
    // only changes made after it.
    m_alterados.clear();
}

const PedidoArvore *ArvoreCarregamento::PedidoDoNo(int no) const
{
    // Out-of-range indices and group nodes, whose pedido is -1, give null.
    if (no < 0 || size_t(no) >= m_nos.size() || m_nos[size_t(no)].pedido < 0)
        return nullptr;
    return &m_pedidos[size_t(m_nos[size_t(no)].pedido)];
}

int ArvoreCarregamento::NoDoPedido(int pvcod, int empresa) const
{
    return m_noDoPedido.value(chave(pvcod, empresa), -1);
}

TotaisCarregamento ArvoreCarregamento::TotaisPedido(const PedidoArvore &p)
{
    return TotaisCarregamento{1, p.valor, p.peso, p.volume, p.Entrega() ? 1 : 0};
}

void ArvoreCarregamento::defineMarca(int no, int marca)
{
    NoArvore &n = m_nos[size_t(no)];
    // An unchanged mark is not recorded; a node changed twice before TomaAlterados appears twice.
    if (n.marca == marca)
        return;
    n.marca = marca;
    m_alterados.push_back(no);
}

void ArvoreCarregamento::marcaRamo(int no)
{
    // Depth-first walk with an explicit stack; refused nodes keep their mark, but their children
    // are still visited.
    std::vector<int> pilha{no};
    while (!pilha.empty()) {
        const int atual = pilha.back();
        pilha.pop_back();
        if (m_nos[size_t(atual)].marca != MarcaRecusado)
            defineMarca(atual, MarcaMarcado);
        const auto &filhos = m_nos[size_t(atual)].filhos;
        pilha.insert(pilha.end(), filhos.begin(), filhos.end());
    }
}

void ArvoreCarregamento::desmarcaRamo(int no)
{
    std::vector<int> pilha{no};
    while (!pilha.empty()) {
        const int atual = pilha.back();
        pilha.pop_back();
        // Only marked nodes are unmarked, so refused orders stay refused.
        if (m_nos[size_t(atual)].marca == MarcaMarcado)
            defineMarca(atual, MarcaDesmarcado);
        const auto &filhos = m_nos[size_t(atual)].filhos;
        pilha.insert(pilha.end(), filhos.begin(), filhos.end());
    }
}

void ArvoreCarregamento::marcaPais(int no)
{
    // Every ancestor of a marked node is already marked, so the first marked ancestor ends the
    // walk. For example, marking a customer's second order stops at the customer already marked by
    // the first.
    for (int pai = m_nos[size_t(no)].pai; pai >= 0; pai = m_nos[size_t(pai)].pai) {
        if (m_nos[size_t(pai)].marca == MarcaMarcado)
            return;
        defineMarca(pai, MarcaMarcado);
    }
}

void ArvoreCarregamento::desmarcaPais(int no)
{
    for (int pai = m_nos[size_t(no)].pai; pai >= 0; pai = m_nos[size_t(pai)].pai) {
        // One marked child keeps this ancestor and all above it marked. The starting node is among
        // the first parent's children, so callers unmark or refuse it before calling.
        for (const int irmao : m_nos[size_t(pai)].filhos)
            if (m_nos[size_t(irmao)].marca == MarcaMarcado)
                return;
        if (m_nos[size_t(pai)].marca == MarcaMarcado)
            defineMarca(pai, MarcaDesmarcado);
    }
}

TotaisCarregamento ArvoreCarregamento::marcadosAbaixo(int no) const
{
    TotaisCarregamento t;
    std::vector<int> pilha{no};
    while (!pilha.empty()) {
        const int atual = pilha.back();
        pilha.pop_back();
        const NoArvore &n = m_nos[size_t(atual)];
        // Only order nodes carry totals; the walk does not descend below them.
        if (n.nivel == 3) {
            if (n.marca == MarcaMarcado)
                if (const PedidoArvore *p = PedidoDoNo(atual))
                    t += TotaisPedido(*p);
            continue;
        }
        pilha.insert(pilha.end(), n.filhos.begin(), n.filhos.end());
    }
    return t;
}

TotaisCarregamento ArvoreCarregamento::Alterna(int no)
{
    if (no < 0 || size_t(no) >= m_nos.size())
        return {};
    switch (m_nos[size_t(no)].marca) {
    case MarcaMarcado: {
        // Measured before unmarking, since afterwards nothing below is marked.
        const TotaisCarregamento saiu = marcadosAbaixo(no);
        desmarcaRamo(no);
        desmarcaPais(no);
        // The orders that left go back to the free totals, and the caller gets them negated.
        m_livres += saiu;
        return -saiu;
    }
    case MarcaRecusado:
        // A refused order cannot be toggled, so it moves nothing and returns zero totals.
        return {};
    default: {
        // An unmarked node has nothing marked below it: whatever is marked
        // afterwards entered now.
        marcaRamo(no);
        marcaPais(no);
        const TotaisCarregamento entrou = marcadosAbaixo(no);
        m_livres -= entrou;
        return entrou;
    }
    }
}

TotaisCarregamento ArvoreCarregamento::Recusa(int no)
{
    const PedidoArvore *p = PedidoDoNo(no);
    // Only order nodes can be refused, and refusing an order twice changes nothing.
    if (!p || m_nos[size_t(no)].marca == MarcaRecusado)
        return {};
    TotaisCarregamento saiu;
    // An unmarked order moves nothing, so the result is zero totals.
    if (m_nos[size_t(no)].marca == MarcaMarcado) {
        saiu = TotaisPedido(*p);
        m_livres += saiu;
    }
    defineMarca(no, MarcaRecusado);
    desmarcaPais(no);
    return -saiu;
}

std::vector<int> ArvoreCarregamento::PedidosMarcados() const
{
    std::vector<int> marcados;
    // Indices follow build order, which is depth-first over route, locality, customer and order,
    // so scanning by index gives tree order.
    for (size_t i = 0; i < m_nos.size(); ++i)
        if (m_nos[i].nivel == 3 && m_nos[i].marca == MarcaMarcado)
            marcados.push_back(int(i));
    return marcados;
}

std::vector<int> ArvoreCarregamento::TomaAlterados()
{
    std::vector<int> alterados;
    // The swap hands over the list and leaves the member empty for the next changes.
    alterados.swap(m_alterados);
    return alterados;
}

} // namespace kv
