#pragma once
// The PayGo card networks: from the network's PayGo code (file exchange) or
// its name (PayGo Web) to the name printed, the acquirer's CNPJ and its code
// in the fiscal SAT/NFC-e tables. Read once per run, on the first lookup,
// from "RedesPayGo.txt" beside the program when that file exists, else from
// the copy built into the program; a shop corrects the table without a new
// version.

#include <QString>

#include <memory>
#include <vector>

struct TRURoTEFPayGoRede
{
    QString CNPJ;  // exactly as stored
    int Cod_PayGo = 0;
    int Cod_SATCFe = 0;  // 999 when the row gives none
    QString NomePayGo_IP;
    QString NomePayGo_Web;
};

class TRURoTEFPayGoTabelaRedes
{
public:
    // Empty texts take the defaults: the program's folder + "RedesPayGo.txt"
    // and the built-in "RedesPayGo".
    explicit TRURoTEFPayGoTabelaRedes(const QString &NomeArquivo = {}, const QString &NomeResource = {});

    QString NomeArquivo;
    QString NomeResource;
    bool Carregada() const { return m_Carregada; }

    // Empties the table and loads the file when it exists, else the built-in
    // copy. A file that cannot be read, or a missing built-in copy, raises
    // ERURoTEFArquivo and leaves the table unloaded.
    bool Carregar();
    // The first network of the code, or none.
    TRURoTEFPayGoRede *BuscarPorCodigo(int codigo);
    // The first network whose PayGo Web name equals the trimmed name, in
    // capitals; or none (always none for an empty name).
    TRURoTEFPayGoRede *BuscarPorNome(const QString &nome);

    int Count() const { return static_cast<int>(m_itens.size()); }
    TRURoTEFPayGoRede *Items(int indice) const { return m_itens.at(indice).get(); }
    void Add(std::unique_ptr<TRURoTEFPayGoRede> rede) { m_itens.push_back(std::move(rede)); }
    void Clear() { m_itens.clear(); }

    // The table file is another program's or a person's: larger files are
    // refused as unreadable.
    static constexpr qint64 TamanhoMaximo = 1024 * 1024;

private:
    void carregaLinhas(const QStringList &linhas);

    std::vector<std::unique_ptr<TRURoTEFPayGoRede>> m_itens;
    bool m_Carregada = false;
};

namespace kv {

// The table both PayGo back-ends use, made with the defaults on first use.
TRURoTEFPayGoTabelaRedes &TabelaRedesPayGo();

} // namespace kv
