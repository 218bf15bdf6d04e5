// A month of a meat-packing plant per unit of scale: three companies, production and
// reprocessing sheets, boxes with their ways in and out of stock, orders on manifests.
// Everything comes from one seeded random stream, so a seed and a scale give the same rows.

#include "DemoDataGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace norva::demodata {

namespace {

// ---- Tables as the generator writes them ---------------------------------------------------

#define NORVA_TABLE(var, tableName, ...)                                                      \
    constexpr std::string_view var##Columns[] = {__VA_ARGS__};                                \
    constexpr TableLayout var##Layout{tableName, var##Columns};

// Each NORVA_TABLE line defines a column-name array and a TableLayout for one table. Every emit
// for that table passes its values in this column order and count; for example, LOTE_ENTRADA's 15
// columns match the 15 values written in lot().
NORVA_TABLE(usuarioEmpresa, "USUARIO_EMPRESA", "USUARIO", "CODIGO_EMPRESA")
NORVA_TABLE(erroMensagem, "ERRO_MENSAGEM", "PADRAO", "MENSAGEM")
NORVA_TABLE(empresa, "EMPRESA", "CODIGO_EMPRESA", "RAZAO_SOCIAL", "LOGOTIPO", "PREFIXO_RASTREABILIDADE")
NORVA_TABLE(pais, "PAIS", "CODIGO_PAIS", "DESCRICAO")
NORVA_TABLE(inconsistenciaPendente, "INCONSISTENCIA_PENDENTE", "CODIGO_EMPRESA", "DATA", "CHAVE",
            "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO")
NORVA_TABLE(familia, "FAMILIA", "ID_FAMILIA", "CODIGO_FAMILIA", "DESCRICAO", "ATIVO")
NORVA_TABLE(grupo, "GRUPO", "ID_GRUPO", "ID_FAMILIA", "DESCRICAO")
NORVA_TABLE(linha, "LINHA", "SEQUENCIAL_LINHA", "DESCRICAO", "ORIGEM")
NORVA_TABLE(produto, "PRODUTO", "SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "DESCRICAO", "ID_GRUPO",
            "SEQUENCIAL_LINHA")
NORVA_TABLE(produtoMix, "PRODUTO_MIX", "ID_PRODUTO_MIX", "DESCRICAO")
NORVA_TABLE(produtoMixItem, "PRODUTO_MIX_ITEM", "ID_PRODUTO_MIX", "SEQUENCIAL_PRODUTO")
NORVA_TABLE(camara, "CAMARA", "ID_CAMARA", "NUMERO_CAMARA", "DESCRICAO")
NORVA_TABLE(almoxarifado, "ALMOXARIFADO", "ID_ALMOXARIFADO", "CODIGO_EMPRESA", "DESCRICAO")
NORVA_TABLE(destinoAbate, "DESTINO_ABATE", "ID_DESTINO_ABATE", "SIGLA", "DESCRICAO")
NORVA_TABLE(ordemVenda, "ORDEM_VENDA", "ID_ORDEM_VENDA", "PAIS_DESTINO", "ID_DESTINO_ABATE")
NORVA_TABLE(tabelaPcp, "TABELA_PCP", "ID_TABELA_PCP", "CODIGO_EMPRESA", "OPERACAO", "ID_ORDEM_VENDA", "DATA")
NORVA_TABLE(itemTabelaPcp, "ITEM_TABELA_PCP", "ID_ITEM_TABELA_PCP", "ID_TABELA_PCP",
            "SEQUENCIAL_PRODUTO", "CODIGO_EMPRESA", "RASTREABILIDADE", "DATA_ABATE", "DATA_PRODUCAO",
            "ID_ORDEM_VENDA")
NORVA_TABLE(ordemProducao, "ORDEM_PRODUCAO", "ID_ORDEM_PRODUCAO", "ID_TABELA_PCP")
NORVA_TABLE(romaneio, "ROMANEIO", "SEQUENCIAL_ROMANEIO", "CODIGO_EMPRESA", "DATA", "PLACA_VEICULO")
NORVA_TABLE(pedido, "PEDIDO", "SEQUENCIAL_PEDIDO", "CODIGO_EMPRESA", "SEQUENCIAL_ROMANEIO", "DATA_FATURAMENTO")
NORVA_TABLE(itemPedido, "ITEM_PEDIDO", "SEQUENCIAL_ITEM_PEDIDO", "SEQUENCIAL_PEDIDO", "SEQUENCIAL_PRODUTO")
NORVA_TABLE(itemPedidoLote, "ITEM_PEDIDO_LOTE", "ID_ITEM_PEDIDO_LOTE", "SEQUENCIAL_ITEM_PEDIDO")
NORVA_TABLE(container, "CONTAINER", "ID_CONTAINER", "SEQUENCIAL_PEDIDO", "NUMERO", "CERTIFICADO")
NORVA_TABLE(recepcaoProduto, "RECEPCAO_PRODUTO", "ID_RECEPCAO_PRODUTO", "NUMERO_NOTA_ENTRADA", "DATA")
NORVA_TABLE(itemRecepcaoProduto, "ITEM_RECEPCAO_PRODUTO", "ID_ITEM_RECEPCAO_PRODUTO", "ID_RECEPCAO_PRODUTO")
NORVA_TABLE(boletimDevItem, "BOLETIM_OCORRENCIA_DEV_ITEM", "ID_BOLETIM_OCORRENCIA_DEV_ITEM",
            "ID_BOLETIM_OCORRENCIA_DEV")
NORVA_TABLE(itemLoteDevolucao, "ITEM_LOTE_DEVOLUCAO", "ID_ITEM_LOTE_DEVOLUCAO", "ID_BOLETIM_OCORRENCIA_DEV_ITEM")
NORVA_TABLE(loteEntrada, "LOTE_ENTRADA", "ID_LOTE_ENTRADA", "ID_ITEM_TABELA_PCP", "SEQUENCIAL_PRODUTO",
            "DATA_PRODUCAO", "PESO", "TARA_TOTAL", "QUANTIDADE", "ID_CAMARA", "CERTIFICADO_SANITARIO",
            "DATA_ETIQUETA", "DATA_MOVIMENTACAO_SAIDA", "ID_REQUISICAO_PRODUTO_ITEM",
            "ID_ITEM_RECEPCAO_PRODUTO", "ID_ITEM_LOTE_DEVOLUCAO", "ID_ITEM_PEDIDO_LOTE")
NORVA_TABLE(inventario, "INVENTARIO", "ID_INVENTARIO", "ID_ALMOXARIFADO", "DATA")
NORVA_TABLE(inventarioProduto, "INVENTARIO_PRODUTO", "ID_INVENTARIO_PRODUTO", "ID_INVENTARIO", "SEQUENCIAL_PRODUTO")
NORVA_TABLE(inventarioCanceladas, "INVENTARIO_CANCELADAS", "ID_INVENTARIO_PRODUTO", "ID_LOTE_ENTRADA")
NORVA_TABLE(pesagemDesossa, "PESAGEM_DESOSSA", "ID_PESAGEM_DESOSSA", "ID_LOTE_ENTRADA",
            "SEQUENCIAL_PRODUTO", "ID_ORDEM_PRODUCAO", "DATA_MOVIMENTO")

#undef NORVA_TABLE

constexpr std::int64_t secondsPerDay = 86400;
// Companies are numbered 1..companyCount. key() gives each day eight slots, so this count must
// stay below 8 for the keys to remain distinct.
constexpr int companyCount = 3;

// ---- Master data -----------------------------------------------------------------------------

struct FamilySpec
{
    int code;
    const char *name;
    bool active;
    // Every family has exactly two groups. Its products alternate between them by their position
    // in the family.
    const char *groups[2];
    // Cut names are read in order up to the first nullptr. Each cut becomes two products, one
    // chilled and one vacuum packed.
    const char *products[8];
};

// Families with their groups and products; the last two families are inactive.
constexpr FamilySpec families[] = {
    {10, "TRASEIRO", true, {"Cortes nobres do traseiro", "Cortes do traseiro"},
     {"PICANHA", "ALCATRA", "CONTRAFILE", "FILE MIGNON", "COXAO MOLE", "COXAO DURO", "PATINHO", "LAGARTO"}},
    {20, "DIANTEIRO", true, {"Cortes do dianteiro", "Cortes de panela"},
     {"ACEM", "PALETA", "PEITO", "CUPIM", "MUSCULO DIANTEIRO", "PESCOCO", "MIOLO DA PALETA", "RAQUETE"}},
    {30, "PONTA DE AGULHA", true, {"Costelas", "Ponta de agulha"},
     {"COSTELA JANELA", "COSTELA MINGA", "FRALDINHA", "VAZIO", nullptr, nullptr, nullptr, nullptr}},
    {40, "MIUDOS", true, {"Miudos vermelhos", "Miudos brancos"},
     {"FIGADO", "CORACAO", "LINGUA", "RABADA", "BUCHO", "RIM", nullptr, nullptr}},
    {50, "CORTES ESPECIAIS", true, {"Porcionados", "Desossa especial"},
     {"BIFE DE CHORIZO", "ANCHO", "TOMAHAWK", "CARNE MOIDA", "RETALHO 80/20", nullptr, nullptr, nullptr}},
    {60, "SUBPRODUTOS", true, {"Gorduras", "Ossos"},
     {"SEBO", "OSSO CANELA", "APARA DE GORDURA", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {70, "INDUSTRIALIZADOS", false, {"Embutidos", "Defumados"},
     {"CHARQUE", "CARNE SECA", "JERKED BEEF", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {80, "DESCONTINUADOS", false, {"Linha antiga", "Linha antiga 2"},
     {"CUPIM ESPECIAL", "COSTELA ANTIGA", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
};

struct Product
{
    // Chilled products get the cut counter as id (1..39) and vacuum-packed ones that id plus 1000
    // (1001..1039).
    std::int64_t id;
    int family; // index into families
    int line;   // 1..4
    bool pieces; // line ORIGEM 'T'
};

// A sheet item as its boxes need it. Boxes made later, through receptions and returns, reuse the
// same ItemInfo, so they share its product, production day and certificate.
struct ItemInfo
{
    std::int64_t id;
    std::int64_t product;
    int company;
    // When set, the item is written without DATA_PRODUCAO, and 1% of its boxes also lack their own
    // production date.
    bool undated;
    bool operationP; // sheet OPERACAO written as 'P' (not Null, not 'R')
    // The item's production day. It is written as each box's DATA_PRODUCAO and also gives the
    // certificate year.
    std::int64_t lotDay;
    std::int64_t certificate; // 0 = none
};

// A shipped box kept by ship day, so returns() can bring back a box with the same weight, pieces
// and chamber.
struct ShippedLot
{
    ItemInfo item;
    double weight;
    int pieces;
    std::int64_t chamber;
};

// A box waiting for an inventory write-off or a reprocessing weighing on a later day.
struct PendingLot
{
    std::int64_t lot;
    std::int64_t product;
};

// orders and billingDay are parallel: index i of both describes the same order.
struct OrderPlan
{
    std::vector<std::int64_t> orders;
    std::vector<std::int64_t> billingDay; // -1 = not billed
};

// The whole sequence depends only on the starting state, which is what lets a seed reproduce every
// row.
class SplitMix
{
public:
    explicit SplitMix(std::uint64_t seed) : m_state(seed) {}
    // Advances the state by a fixed odd constant, then scrambles a copy with xor-shifts and
    // multiplications. The state itself changes only by that addition.
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi].
    std::int64_t range(std::int64_t lo, std::int64_t hi)
    {
        // Requires hi >= lo. For example, range(1, 6) returns next() % 6 + 1.
        return lo + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    // Scales the top 53 bits to a double in [0, 1), so chance(0) is never true and chance(1) is
    // always true.
    bool chance(double p) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < p; }
    // Uses the same [0, 1) scaling, so hi itself is never returned.
    double uniform(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(next() >> 11) * 0x1.0p-53); }

private:
    std::uint64_t m_state;
};

// Writes every row in one pass: master data first, then day by day. A box's later fate (write-off,
// reprocessing, return) is queued in a map keyed by day and handled when that day's loop reaches
// it.
class Generator
{
public:
    // The options' seed is xored with a fixed constant before seeding, so equal seeds still give
    // equal streams.
    Generator(const DemoOptions &options, RowSink &sink)
        : m_sink(sink), m_rng(options.seed ^ 0x4E4F52564144454DULL) // "NORVADEM"
    {
        // The negated test also rejects a NaN scale, because NaN fails every comparison.
        if (!(options.scale > 0) || options.scale > 120)
            throw std::invalid_argument("scale must be greater than 0 and at most 120");
        // A month is a twelfth of a year: scale 1 = 30 days, scale 12 = 365.
        m_days = std::max<std::int64_t>(1, std::llround(options.scale * 365.0 / 12.0));
        // lastDay counts days since 1970-01-01, as date() and civilFromDays read it, and is the
        // last generated day, inclusive. A scale of 0.01 rounds to 0 days, and the max above
        // raises it to 1.
        m_lastDay = options.lastDay;
        // For example, lastDay 20000 with 30 days gives firstDay 19971, so days 19971..20000 are
        // generated.
        m_firstDay = m_lastDay - m_days + 1;
    }

    // The steps within a day run in a fixed order. Reprocessing first consumes boxes queued on
    // earlier days. Production then fills m_today, which receptions draw from. Inventories then
    // cancel the write-offs queued for that day.
    DemoStats run()
    {
        masterData();
        for (std::int64_t d = 0; d < m_days; ++d) {
            const std::int64_t day = m_firstDay + d;
            // m_today holds only the current day's production items, so receptions never target an
            // item from an earlier day.
            m_today.clear();
            reprocessing(day);
            for (int company = 1; company <= companyCount; ++company)
                production(day, company);
            receptions(day);
            returns(day);
            if (isInventoryDay(d))
                inventories(day);
            // key(0, day) equals day * 8, which is below every company's key for this day. So only
            // plans for past ship days are dropped; today's and later plans stay.
            m_orderPlans.erase(m_orderPlans.begin(), m_orderPlans.lower_bound(key(0, day)));
            // returns() looks back at most ten days, so keeping fifteen days of shipments covers
            // its window.
            m_shipped.erase(m_shipped.begin(), m_shipped.lower_bound(day - 15));
        }
        DemoStats stats;
        stats.days = m_days;
        // Table names are string_views into each layout's constant name. They are copied into
        // std::string for the result.
        for (const auto &[name, count] : m_counts)
            stats.rowsPerTable[std::string(name)] = count;
        return stats;
    }

private:
    // Every row passes through here, so the per-table counts match exactly what the sink received.
    template <size_t N>
    void emit(const TableLayout &table, const std::array<Value, N> &values)
    {
        m_sink.row(table, values);
        ++m_counts[table.name];
    }

    // Seconds since the epoch: the day count times 86400 plus the seconds into the day. For
    // example, date(1, 3600) is 90000, which is 1970-01-02 01:00:00.
    static Value date(std::int64_t day, std::int64_t seconds = 0)
    {
        return Value::dateTime(day * secondsPerDay + seconds);
    }
    // Every id counter is preincremented and starts at 1 or above, so 0 means "none" and is
    // written as Null.
    static Value idOrNull(std::int64_t id) { return id ? Value::of(id) : Value::null(); }

    // For example, company 2 on day 20000 gives 160002.
    static std::int64_t key(int company, std::int64_t day) { return day * 8 + company; }

    // ---- master data ----

    void masterData()
    {
        const std::string png = demoLogoPng();
        const std::string bmp = demoLogoBmp();
        // Company 1 gets the PNG logo and a traceability prefix, company 2 the BMP logo, and
        // company 3 neither.
        emit(empresaLayout, std::array{Value::of(std::int64_t{1}), Value::text("FRIGORIFICO NORVA S.A."),
                                       Value::blob(png), Value::text("BR")});
        emit(empresaLayout, std::array{Value::of(std::int64_t{2}), Value::text("NORVA ALIMENTOS LTDA - FILIAL PARANA"),
                                       Value::blob(bmp), Value::null()});
        emit(empresaLayout, std::array{Value::of(std::int64_t{3}), Value::text("NORVA CARNES DO NORTE LTDA"),
                                       Value::null(), Value::null()});

        // Users with rows see only those companies; users without rows see all of them.
        const std::pair<const char *, int> grants[] = {{"OPERADOR", 1}, {"OPERADOR", 3}, {"FILIAL", 2}};
        // OPERADOR is granted companies 1 and 3, and FILIAL company 2.
        for (const auto &[user, company] : grants)
            emit(usuarioEmpresaLayout, std::array{Value::text(user), Value::of(std::int64_t{company})});

        const std::pair<const char *, const char *> wording[] = {
            {"ORA-00001", "Registro já cadastrado."},
            {"UNIQUE constraint failed", "Registro já cadastrado."},
            {"ORA-02292", "Existem registros dependentes deste registro. Exclusão não permitida."},
            {"FOREIGN KEY constraint failed", "Existem registros dependentes deste registro. Exclusão não permitida."},
            {"ORA-01400", "Campo obrigatório não informado."},
            {"NOT NULL constraint failed", "Campo obrigatório não informado."},
            {"ORA-00054", "Registro em uso por outro usuário. Tente novamente."},
            {"database is locked", "Banco de dados em uso por outro usuário. Tente novamente."},
            {"ORA-01017", "Usuário ou senha inválidos."},
            {"ORA-03113", "A conexão com o servidor foi perdida. Entre novamente no sistema."},
            {"ORA-03114", "A conexão com o servidor foi perdida. Entre novamente no sistema."},
            {"ORA-12541", "Servidor de banco de dados indisponível."},
            {"ORA-01722", "Número inválido."},
            {"ORA-01843", "Data inválida."},
        };
        // Each row pairs a database error text pattern with the message shown for it.
        for (const auto &[pattern, message] : wording)
            emit(erroMensagemLayout, std::array{Value::text(pattern), Value::text(message)});

        const std::pair<int, const char *> countries[] = {
            {1058, "BRASIL"}, {1600, "CHINA"}, {2496, "ESTADOS UNIDOS"}, {2453, "ESPANHA"},
            {3867, "ITALIA"}, {6769, "RUSSIA"}, {7412, "SINGAPURA"}, {4936, "CHILE"}, {3514, "HONG KONG"},
        };
        // m_countries keeps this order. salesOrder relies on Brazil (1058) being at index 0 so it
        // can exclude it from export orders.
        for (const auto &[code, name] : countries) {
            emit(paisLayout, std::array{Value::of(std::int64_t{code}), Value::text(name)});
            m_countries.push_back(code);
        }

        const std::array<std::array<const char *, 2>, 5> destinations{{
            {"MI", "MERCADO INTERNO"}, {"UE", "UNIAO EUROPEIA"}, {"CH", "CHINA"},
            {"HL", "COTA HILTON"}, {"RU", "RUSSIA"},
        }};
        // Destination ids are 1..5 by position. Id 1 is the domestic market, and export orders
        // draw only from 2..5.
        for (size_t i = 0; i < destinations.size(); ++i)
            emit(destinoAbateLayout, std::array{Value::of(static_cast<std::int64_t>(i + 1)),
                                                Value::text(destinations[i][0]), Value::text(destinations[i][1])});

        const char *chambers[] = {"RESFRIADOS 1", "RESFRIADOS 2", "TUNEL DE CONGELAMENTO", "ESTOCAGEM CONGELADOS",
                                  "MIUDOS", "EXPEDICAO"};
        // Chamber ids are 1..6 with numbers 10..60. lot() assigns only chambers 1 to 5, or none.
        for (int i = 0; i < 6; ++i)
            emit(camaraLayout, std::array{Value::of(std::int64_t{i + 1}), Value::of(std::int64_t{(i + 1) * 10}),
                                          Value::text(chambers[i])});

        for (int company = 1; company <= companyCount; ++company) {
            // Two warehouses per company: ids 1..3 for finished goods and 11..13 for damaged
            // goods.
            emit(almoxarifadoLayout, std::array{Value::of(std::int64_t{company}), Value::of(std::int64_t{company}),
                                                Value::text("ESTOQUE DE PRODUTO ACABADO")});
            emit(almoxarifadoLayout, std::array{Value::of(std::int64_t{10 + company}),
                                                Value::of(std::int64_t{company}), Value::text("ESTOQUE DE AVARIAS")});
        }

        // ORIGEM 'T' lines count pieces in the report.
        const std::array<std::pair<const char *, const char *>, 4> lines{{
            {"BOVINOS RESFRIADOS", "C"}, {"BOVINOS CONGELADOS", "C"}, {"MIUDOS E PECAS", "T"}, {"PORCIONADOS", "T"},
        }};
        for (size_t i = 0; i < lines.size(); ++i)
            emit(linhaLayout, std::array{Value::of(static_cast<std::int64_t>(i + 1)),
                                         Value::text(lines[i].first), Value::text(lines[i].second)});

        // Both counters run across all families, so each family gets two consecutive group ids.
        std::int64_t groupId = 0, productId = 0;
        char name[96];
        for (size_t f = 0; f < std::size(families); ++f) {
            const FamilySpec &fam = families[f];
            emit(familiaLayout, std::array{Value::of(static_cast<std::int64_t>(f + 1)), Value::of(std::int64_t{fam.code}),
                                           Value::text(fam.name), Value::of(std::int64_t{fam.active ? 1 : 0})});
            const std::int64_t firstGroup = groupId + 1;
            for (const char *g : fam.groups)
                emit(grupoLayout, std::array{Value::of(++groupId), Value::of(static_cast<std::int64_t>(f + 1)),
                                             Value::text(g)});
            // The cut's position in its family. It drives the line, the product code and the
            // group.
            int n = 0;
            for (const char *p : fam.products) {
                if (!p)
                    break;
                // Offal and portioned cuts are counted in pieces; frozen cuts sit on line 2.
                const int line = fam.code == 40 ? 3 : fam.code == 50 ? (n % 2 ? 4 : 2) : (n % 3 == 2 ? 2 : 1);
                ++productId;
                // For PICANHA: 10 * 100 + 0 + 1 gives code 1001 for the chilled product, and
                // 101001 for the vacuum-packed one.
                const int codeBase = fam.code * 100 + n + 1;
                for (int variant = 0; variant < 2; ++variant) {
                    // Each cut is sold chilled and vacuum packed: two products.
                    const std::int64_t id = variant == 0 ? productId : productId + 1000;
                    std::snprintf(name, sizeof name, "%s %s", p, variant == 0 ? "RESFRIADO" : "CONGELADO EMBALADO A VACUO");
                    const int productLine = variant == 0 ? line : (line == 1 ? 2 : line);
                    emit(produtoLayout, std::array{Value::of(id), Value::of(std::int64_t{codeBase + variant * 100000}),
                                                   Value::text(name), Value::of(firstGroup + (n % 2)),
                                                   Value::of(std::int64_t{productLine})});
                    // Maps a product id to its position in m_products. The index grows to fit the
                    // largest id, so it reaches 1040 entries.
                    if (m_productIndex.size() <= static_cast<size_t>(id))
                        m_productIndex.resize(static_cast<size_t>(id) + 1);
                    m_productIndex[static_cast<size_t>(id)] = m_products.size();
                    m_products.push_back({id, static_cast<int>(f), productLine, productLine >= 3});
                }
                ++n;
            }
        }

        const char *mixes[] = {"MIX EXPORTACAO UNIAO EUROPEIA", "MIX CHINA", "MIX VAREJO MERCADO INTERNO"};
        for (int m = 0; m < 3; ++m)
            emit(produtoMixLayout, std::array{Value::of(std::int64_t{m + 1}), Value::text(mixes[m])});
        // About half the products belong to a mix; some to two.
        for (size_t i = 0; i < m_products.size(); ++i) {
            const std::int64_t id = m_products[i].id;
            if (i % 5 == 0 || i % 5 == 1)
                emit(produtoMixItemLayout, std::array{Value::of(std::int64_t{1}), Value::of(id)});
            if (i % 4 == 1)
                emit(produtoMixItemLayout, std::array{Value::of(std::int64_t{2}), Value::of(id)});
            if (i % 7 == 3)
                emit(produtoMixItemLayout, std::array{Value::of(std::int64_t{3}), Value::of(id)});
        }

        // What a failed accounting step left behind, for the demo of the error path.
        const char *problems[] = {
            "CTB_ONLINE: Conta contábil não cadastrada para o produto 1001 (PICANHA RESFRIADO).",
            "CTB_ONLINE: Centro de custo inativo na filial.",
            "CTB_ONLINE: Histórico padrão 120 não encontrado.",
            "CTB_ONLINE: Período contábil fechado para a data do documento.",
        };
        // All pending problems are for company 1 on the last day at 09:00 plus i minutes, with key
        // 900 + i. The species alternates NF/DUP, and the document number is six digits, "004520"
        // to "004523".
        for (int i = 0; i < 4; ++i) {
            char doc[40];
            std::snprintf(doc, sizeof doc, "%06d", 4520 + i);
            emit(inconsistenciaPendenteLayout,
                 std::array{Value::of(std::int64_t{1}), date(m_lastDay, 9 * 3600 + i * 60), Value::of(std::int64_t{900 + i}),
                            Value::text(i % 2 ? "DUP" : "NF"), Value::text(doc), Value::text(problems[i])});
        }
    }

    // A product from an active family is accepted at once; an inactive one only on 10% of its
    // draws, otherwise it redraws. This needs masterData to have filled m_products, and the loop
    // ends because active families exist.
    const Product &pickProduct()
    {
        // Inactive families still have some stock movement.
        for (;;) {
            const Product &p = m_products[static_cast<size_t>(m_rng.range(0, static_cast<std::int64_t>(m_products.size()) - 1))];
            if (families[p.family].active || m_rng.chance(0.1))
                return p;
        }
    }

    // id must be one that masterData wrote. at() checks only against the index's size.
    const Product &product(std::int64_t id) const
    {
        return m_products[m_productIndex.at(static_cast<size_t>(id))];
    }

    // Export orders get a non-Brazilian country and, 85% of the time, a destination from 2 to 5.
    // Domestic orders get Brazil 70% of the time and destination 1 half the time, and Null
    // otherwise.
    std::int64_t salesOrder(bool exportOrder)
    {
        const std::int64_t id = ++m_ids.ordemVenda;
        Value country = Value::null();
        Value destination = Value::null();
        if (exportOrder) {
            // Drawing an index from 1..size-1 skips Brazil at index 0.
            country = Value::of(std::int64_t{m_countries[static_cast<size_t>(m_rng.range(1, static_cast<std::int64_t>(m_countries.size()) - 1))]});
            destination = m_rng.chance(0.85) ? Value::of(m_rng.range(2, 5)) : Value::null();
        } else {
            country = m_rng.chance(0.7) ? Value::of(std::int64_t{1058}) : Value::null();
            destination = m_rng.chance(0.5) ? Value::of(std::int64_t{1}) : Value::null();
        }
        emit(ordemVendaLayout, std::array{Value::of(id), country, destination});
        return id;
    }

    // ---- boxes ----

    enum class Fate { Stock, Ship, WriteOff, Reprocess, Requisition };

    // One uniform draw is compared against cumulative thresholds: Ship 58%, Stock 33.5%, WriteOff
    // 1.5%, Reprocess 5%, Requisition 2%. For example, r = 0.92 gives WriteOff.
    Fate productionFate()
    {
        const double r = m_rng.uniform(0, 1);
        if (r < 0.58)
            return Fate::Ship;
        if (r < 0.915)
            return Fate::Stock;
        if (r < 0.93)
            return Fate::WriteOff;
        if (r < 0.98)
            return Fate::Reprocess;
        return Fate::Requisition;
    }

    // Writes one box of an item and sends it on its way out of stock, if it has one.
    void lot(const ItemInfo &item, std::int64_t day, Fate fate, std::int64_t receptionItem = 0,
             std::int64_t returnItem = 0, const ShippedLot *returned = nullptr)
    {
        const Product &p = product(item.product);
        const std::int64_t id = ++m_ids.lote;
        // Piece-counted boxes weigh from 9 to 25, others from 14 to 32, rounded to two decimals:
        // 17.456 becomes 17.46.
        double weight = p.pieces ? m_rng.uniform(9, 25) : m_rng.uniform(14, 32);
        weight = std::round(weight * 100) / 100;
        int pieces = p.pieces ? static_cast<int>(m_rng.range(8, 40)) : static_cast<int>(m_rng.range(1, 3));
        std::int64_t chamber = m_rng.chance(0.05) ? 0 : (p.line == 2 ? m_rng.range(3, 4) : p.line >= 3 ? 5 : m_rng.range(1, 2));
        // The draws above have already been made, so a returned box consumes the stream like any
        // other box before taking the shipped box's values.
        if (returned) {
            weight = returned->weight;
            pieces = returned->pieces;
            chamber = returned->chamber;
        }
        // Occasionally, 0.2% of the time for weight and 0.3% for tare, the value is written as
        // Null.
        const Value weightValue = m_rng.chance(0.002) ? Value::null() : Value::of(weight);
        const Value tare = m_rng.chance(0.003) ? Value::null() : Value::of(std::round(m_rng.uniform(0.6, 1.6) * 100) / 100);
        char certificate[64];
        Value certificateValue = Value::null();
        if (item.certificate) {
            // The year is 1970 + lotDay / 365 (day 20000 gives 2024), followed by the six-digit
            // certificate number.
            std::snprintf(certificate, sizeof certificate, "CSI %lld/%06lld",
                          static_cast<long long>(1970 + (item.lotDay / 365)), static_cast<long long>(item.certificate));
            certificateValue = Value::text(certificate);
        }
        // An undated item's box occasionally lacks its own date as well.
        const Value productionDate = item.undated && m_rng.chance(0.01) ? Value::null() : date(item.lotDay);
        // The label is dated on the box's own day, between 05:00 and 19:00.
        const Value labelDate = date(day, 5 * 3600 + m_rng.range(0, 14 * 3600));

        std::int64_t requisition = 0, orderLot = 0;
        Value exitDate = Value::null();
        // A fate that cannot complete is written with no exit date, so the box stays in stock.
        // This happens when the ship or reprocess day falls after lastDay, or when no inventory
        // day follows.
        switch (fate) {
        case Fate::Stock:
            break;
        case Fate::Requisition:
            requisition = ++m_ids.requisicao;
            exitDate = date(day, 16 * 3600);
            break;
        case Fate::Ship: {
            // Returned boxes ship the same day or the next; other boxes ship within six days.
            const std::int64_t shipDay = day + m_rng.range(0, returnItem ? 1 : 6);
            if (shipDay > m_lastDay)
                break;
            std::int64_t billing = -1;
            // pickOrder sets billing to the ship day, or to -1 if the order is unbilled. Only
            // billed orders give the box an exit date.
            const std::int64_t order = pickOrder(item.company, shipDay, billing);
            orderLot = ++m_ids.itemPedidoLote;
            emit(itemPedidoLoteLayout, std::array{Value::of(orderLot), Value::of(orderItem(order, item.product))});
            if (billing >= 0)
                exitDate = date(billing, 11 * 3600);
            // Only first shipments are recorded, so a returned box is never offered for return
            // again.
            if (!returnItem)
                m_shipped[shipDay].push_back({item, weight, pieces, chamber});
            break;
        }
        case Fate::WriteOff: {
            // A write-off waits for the next inventory day strictly after this one, where
            // inventories() cancels it.
            const std::int64_t inventoryDay = nextInventoryDay(day);
            if (inventoryDay < 0)
                break;
            exitDate = date(inventoryDay, 10 * 3600);
            m_writeOffs[key(item.company, inventoryDay)].push_back({id, item.product});
            break;
        }
        case Fate::Reprocess: {
            const std::int64_t reprocessDay = day + m_rng.range(1, 3);
            if (reprocessDay > m_lastDay)
                break;
            exitDate = date(reprocessDay, 8 * 3600);
            m_reprocess[key(item.company, reprocessDay)].push_back({id, item.product});
            break;
        }
        }
        // The box row is written last, after the ITEM_PEDIDO_LOTE and ITEM_PEDIDO rows it refers
        // to.
        emit(loteEntradaLayout,
             std::array{Value::of(id), Value::of(item.id), Value::of(item.product), productionDate, weightValue, tare,
                        Value::of(std::int64_t{pieces}), idOrNull(chamber), certificateValue, labelDate, exitDate,
                        idOrNull(requisition), idOrNull(receptionItem), idOrNull(returnItem), idOrNull(orderLot)});
    }

    // ---- sheets and items ----

    ItemInfo item(std::int64_t sheet, int company, std::int64_t day, bool undatedAllowed, bool operationP,
                  std::int64_t salesOrderOfSheet, const Product &p)
    {
        ItemInfo info;
        info.id = ++m_ids.itemTabela;
        info.product = p.id;
        info.company = company;
        info.undated = undatedAllowed && m_rng.chance(0.12);
        info.operationP = operationP;
        info.lotDay = day;
        // 45% of items get a new certificate number, which all of their boxes then carry.
        info.certificate = m_rng.chance(0.45) ? ++m_ids.certificado : 0;

        char code[64];
        int y, m, d;
        civilFromDays(day, y, m, d);
        Value trace = Value::null();
        // 3% of items get no traceability code.
        if (!m_rng.chance(0.03)) {
            // The prefixed company stores some codes already prefixed, most without it.
            const bool prefixed = company == 1 && m_rng.chance(0.2);
            // The code is an optional "BR", then yymmdd, the company digit and the item id's last
            // four digits. For example, 2024-03-05, company 1, item 12345 gives "24030512345".
            std::snprintf(code, sizeof code, "%s%02d%02d%02d%d%04lld", prefixed ? "BR" : "", y % 100, m, d, company,
                          static_cast<long long>(info.id % 10000));
            trace = Value::text(code);
        }
        // The item's company is Null 15% of the time.
        const Value itemCompany = m_rng.chance(0.15) ? Value::null() : Value::of(std::int64_t{company});
        // An item gets its own sales order only when its sheet has none: 20% of the time, half of
        // those for export.
        const std::int64_t itemOrder = !salesOrderOfSheet && m_rng.chance(0.2) ? salesOrder(m_rng.chance(0.5)) : 0;
        // The slaughter date falls one or two days before the production date, which is Null for
        // undated items.
        emit(itemTabelaPcpLayout, std::array{Value::of(info.id), Value::of(sheet), Value::of(p.id), itemCompany, trace,
                                             date(day - m_rng.range(1, 2)), info.undated ? Value::null() : date(day),
                                             idOrNull(itemOrder)});
        return info;
    }

    // operation is written as text, or as Null when it is nullptr.
    std::int64_t sheet(int company, std::int64_t day, const char *operation, std::int64_t order)
    {
        const std::int64_t id = ++m_ids.tabela;
        emit(tabelaPcpLayout, std::array{Value::of(id), Value::of(std::int64_t{company}),
                                         operation ? Value::text(operation) : Value::null(), idOrNull(order), date(day)});
        return id;
    }

    void production(std::int64_t day, int company)
    {
        // Sheets per day: two for company 1, one for company 2, and for company 3 one on odd day
        // counts and none on even ones.
        const int sheets = company == 1 ? 2 : company == 2 ? 1 : ((day % 2) ? 1 : 0);
        for (int s = 0; s < sheets; ++s) {
            const bool exportSheet = m_rng.chance(0.4);
            const std::int64_t order = exportSheet ? salesOrder(true) : 0;
            // The operation is written 'P' on most sheets and left Null on older ones.
            const bool operationP = m_rng.chance(0.7);
            const std::int64_t sheetId = sheet(company, day, operationP ? "P" : nullptr, order);
            // Each production sheet gets exactly one production order.
            emit(ordemProducaoLayout, std::array{Value::of(++m_ids.ordemProducao), Value::of(sheetId)});
            const int items = static_cast<int>(m_rng.range(11, 17));
            for (int i = 0; i < items; ++i) {
                const ItemInfo info = item(sheetId, company, day, true, operationP, order, pickProduct());
                // The item is recorded before the box-less check, so receptions can target an item
                // that has no production boxes.
                m_today.push_back(info);
                if (m_rng.chance(0.02))
                    continue; // an item without boxes
                // Each box draws its own fate, so one item's boxes spread across stock, shipments,
                // write-offs and so on.
                const int boxes = static_cast<int>(m_rng.range(12, 54));
                for (int b = 0; b < boxes; ++b)
                    lot(info, day, productionFate());
            }
        }
    }

    // Boxes consumed by deboning go into a reprocessing sheet whose output boxes enter stock.
    void reprocessing(std::int64_t day)
    {
        for (int company = 1; company <= companyCount; ++company) {
            const auto found = m_reprocess.find(key(company, day));
            if (found == m_reprocess.end())
                continue;
            const std::vector<PendingLot> consumed = std::move(found->second);
            // The entry is erased once taken, so a day's queued boxes are weighed exactly once.
            m_reprocess.erase(found);
            const std::int64_t sheetId = sheet(company, day, "R", 0);
            // Two production orders per reprocessing sheet; the weighings alternate between them.
            const std::int64_t orders[2] = {++m_ids.ordemProducao, ++m_ids.ordemProducao};
            for (std::int64_t op : orders)
                emit(ordemProducaoLayout, std::array{Value::of(op), Value::of(sheetId)});
            // minute is read before it is incremented within the same braced row, which is
            // evaluated left to right. So the first weighing uses orders[0] at 07:01 and the
            // second orders[1] at 07:02.
            std::int64_t minute = 0;
            for (const PendingLot &lotIn : consumed)
                emit(pesagemDesossaLayout,
                     std::array{Value::of(++m_ids.pesagem), Value::of(lotIn.lot), Value::of(lotIn.product),
                                Value::of(orders[minute % 2]), date(day, 7 * 3600 + 60 * ++minute)});
            // Output: special cuts of the same company, some items without production date.
            const int outputs = static_cast<int>(m_rng.range(2, 4));
            // For example, 10 consumed boxes with 3 outputs gives boxesOut 8, so each output gets
            // 8 / 3 = 2 boxes, 6 in all. With one consumed box, boxesOut equals outputs, so each
            // output gets one box.
            const std::int64_t boxesOut = std::max<std::int64_t>(outputs, static_cast<std::int64_t>(consumed.size()) * 4 / 5);
            for (int o = 0; o < outputs; ++o) {
                const Product *p = &pickProduct();
                // The scan replaces pickProduct's choice with the first CORTES ESPECIAIS product
                // that passes a 30% draw. With ten such products it finds one about 97% of the
                // time (1 - 0.7^10).
                for (const Product &candidate : m_products)
                    if (families[candidate.family].code == 50 && m_rng.chance(0.3)) {
                        p = &candidate;
                        break;
                    }
                const ItemInfo info = item(sheetId, company, day, true, false, 0, *p);
                for (std::int64_t b = 0; b < boxesOut / outputs; ++b)
                    lot(info, day, m_rng.chance(0.5) ? Fate::Ship : Fate::Stock);
            }
        }
    }

    void receptions(std::int64_t day)
    {
        if (m_today.empty())
            return;
        // Two receptions on odd day counts and one on even ones, and none when the day produced no
        // items.
        const int count = (day % 2) ? 2 : 1;
        for (int r = 0; r < count; ++r) {
            const std::int64_t id = ++m_ids.recepcao;
            char note[32];
            // The note number is 100000 + id * 7, padded to nine digits: id 1 gives "000100007".
            std::snprintf(note, sizeof note, "%09lld", static_cast<long long>(100000 + id * 7));
            emit(recepcaoProdutoLayout, std::array{Value::of(id), Value::text(note), date(day)});
            const int items = static_cast<int>(m_rng.range(2, 3));
            for (int i = 0; i < items; ++i) {
                const std::int64_t itemId = ++m_ids.itemRecepcao;
                emit(itemRecepcaoProdutoLayout, std::array{Value::of(itemId), Value::of(id)});
                // Each reception item adds boxes to a random item produced today. The boxes carry
                // the reception item id and are either shipped or kept in stock.
                const ItemInfo &target = m_today[static_cast<size_t>(m_rng.range(0, static_cast<std::int64_t>(m_today.size()) - 1))];
                const int boxes = static_cast<int>(m_rng.range(4, 15));
                for (int b = 0; b < boxes; ++b)
                    lot(target, day, m_rng.chance(0.5) ? Fate::Ship : Fate::Stock, itemId);
            }
        }
    }

    // Boxes shipped on earlier days come back; half of them leave again.
    void returns(std::int64_t day)
    {
        std::vector<const ShippedLot *> candidates, undatedOnP;
        // The window covers ship days from day - 10 to day - 1. Boxes whose ship day is today or
        // later are skipped.
        for (auto it = m_shipped.lower_bound(day - 10); it != m_shipped.end() && it->first < day; ++it)
            for (const ShippedLot &s : it->second) {
                candidates.push_back(&s);
                if (s.item.undated && s.item.operationP)
                    undatedOnP.push_back(&s);
            }
        if (candidates.empty())
            return;
        const int count = static_cast<int>(m_rng.range(8, 16));
        // One report covers all of the day's returns.
        const std::int64_t report = ++m_ids.boletim;
        for (int r = 0; r < count; ++r) {
            // Every third return (r = 0, 3, 6, …) is drawn from undated items on 'P' sheets when
            // there are any.
            const auto &pool = (r % 3 == 0 && !undatedOnP.empty()) ? undatedOnP : candidates;
            // Copied by value, so the return box takes the shipped box's weight, pieces and
            // chamber as they were.
            const ShippedLot returned = *pool[static_cast<size_t>(m_rng.range(0, static_cast<std::int64_t>(pool.size()) - 1))];
            const std::int64_t reportItem = ++m_ids.boletimItem;
            emit(boletimDevItemLayout, std::array{Value::of(reportItem), Value::of(report)});
            const std::int64_t returnItem = ++m_ids.itemDevolucao;
            emit(itemLoteDevolucaoLayout, std::array{Value::of(returnItem), Value::of(reportItem)});
            lot(returned.item, day, m_rng.chance(0.5) ? Fate::Ship : Fate::Stock, 0, returnItem, &returned);
        }
    }

    // ---- orders ----

    std::int64_t pickOrder(int company, std::int64_t shipDay, std::int64_t &billing)
    {
        // The plan for a company and ship day is built when the first box needs it; later boxes
        // for that day reuse its orders.
        OrderPlan &plan = m_orderPlans[key(company, shipDay)];
        if (plan.orders.empty()) {
            const int manifests = static_cast<int>(m_rng.range(1, 2));
            std::int64_t manifestIds[2] = {0, 0};
            for (int m = 0; m < manifests; ++m) {
                manifestIds[m] = ++m_ids.romaneio;
                char plate[48];
                // The plate is three letters, a digit, a letter from A to J and two digits.
                std::snprintf(plate, sizeof plate, "%c%c%c%d%c%02d", static_cast<char>('A' + m_rng.range(0, 25)),
                              static_cast<char>('A' + m_rng.range(0, 25)), static_cast<char>('A' + m_rng.range(0, 25)),
                              static_cast<int>(m_rng.range(0, 9)), static_cast<char>('A' + m_rng.range(0, 9)),
                              static_cast<int>(m_rng.range(0, 99)));
                emit(romaneioLayout, std::array{Value::of(manifestIds[m]), Value::of(std::int64_t{company}),
                                                date(shipDay), Value::text(plate)});
            }
            const int orders = static_cast<int>(m_rng.range(3, 5));
            for (int o = 0; o < orders; ++o) {
                const std::int64_t id = ++m_ids.pedido;
                const bool billed = !m_rng.chance(0.1);
                // 8% of orders have no manifest. The rest alternate: with two manifests, orders 0,
                // 2 and 4 go on the first.
                const std::int64_t manifest = m_rng.chance(0.08) ? 0 : manifestIds[o % manifests];
                emit(pedidoLayout, std::array{Value::of(id), Value::of(std::int64_t{company}), idOrNull(manifest),
                                              billed ? date(shipDay) : Value::null()});
                // Export orders travel in one or two containers; domestic ones in none.
                const int containers = o == 0 ? (m_rng.chance(0.3) ? 2 : 1) : (m_rng.chance(0.15) ? 1 : 0);
                for (int c = 0; c < containers; ++c) {
                    const std::int64_t containerId = ++m_ids.container;
                    char number[32], certificate[40];
                    // The modulo applies to containerId * 37 before adding 3000000, so container 1
                    // gets "MSCU3000037".
                    std::snprintf(number, sizeof number, "MSCU%07lld", static_cast<long long>(3000000 + containerId * 37 % 1000000));
                    std::snprintf(certificate, sizeof certificate, "CSI-EXP-%06lld", static_cast<long long>(containerId));
                    emit(containerLayout, std::array{Value::of(containerId), Value::of(id), Value::text(number),
                                                     m_rng.chance(0.85) ? Value::text(certificate) : Value::null()});
                }
                plan.orders.push_back(id);
                plan.billingDay.push_back(billed ? shipDay : -1);
            }
        }
        // Each box lands on a random order of the plan, so one order collects boxes of many
        // products.
        const size_t pick = static_cast<size_t>(m_rng.range(0, static_cast<std::int64_t>(plan.orders.size()) - 1));
        billing = plan.billingDay[pick];
        return plan.orders[pick];
    }

    std::int64_t orderItem(std::int64_t order, std::int64_t productId)
    {
        // The key stays unique while product ids are below 4096, and the largest is 1039. One
        // ITEM_PEDIDO row is written per order and product, then reused.
        const std::int64_t k = order * 4096 + productId;
        auto [it, inserted] = m_orderItems.try_emplace(k, 0);
        if (inserted) {
            it->second = ++m_ids.itemPedido;
            emit(itemPedidoLayout, std::array{Value::of(it->second), Value::of(order), Value::of(productId)});
        }
        return it->second;
    }

    // ---- inventories ----

    bool isInventoryDay(std::int64_t dayIndex) const { return dayIndex % 7 == 6 || dayIndex == m_days - 1; }

    // Returns the first inventory day after the given day. With 30 days, the inventory day indexes
    // are 6, 13, 20, 27 and 29, so a box made at index 27 waits for 29, and one made at 29 gets
    // -1.
    std::int64_t nextInventoryDay(std::int64_t day) const
    {
        for (std::int64_t d = day - m_firstDay + 1; d < m_days; ++d)
            if (isInventoryDay(d))
                return m_firstDay + d;
        return -1;
    }

    void inventories(std::int64_t day)
    {
        for (int company = 1; company <= companyCount; ++company) {
            const auto found = m_writeOffs.find(key(company, day));
            // Every company gets an INVENTARIO row on each inventory day, even when it has no
            // write-offs.
            const std::int64_t id = ++m_ids.inventario;
            emit(inventarioLayout, std::array{Value::of(id), Value::of(std::int64_t{company}), date(day)});
            if (found == m_writeOffs.end())
                continue;
            // One INVENTARIO_PRODUTO row per product, and one INVENTARIO_CANCELADAS row per
            // written-off box under it.
            std::unordered_map<std::int64_t, std::int64_t> perProduct;
            for (const PendingLot &l : found->second) {
                auto [it, inserted] = perProduct.try_emplace(l.product, 0);
                if (inserted) {
                    it->second = ++m_ids.inventarioProduto;
                    emit(inventarioProdutoLayout, std::array{Value::of(it->second), Value::of(id), Value::of(l.product)});
                }
                emit(inventarioCanceladasLayout, std::array{Value::of(it->second), Value::of(l.lot)});
            }
            m_writeOffs.erase(found);
        }
    }

    // Each counter is incremented before use, so ids start at 1. tabela starts at 1000, so the
    // first sheet id is 1001.
    struct Ids
    {
        std::int64_t ordemVenda = 0, tabela = 1000, itemTabela = 0, ordemProducao = 0, lote = 0, requisicao = 0,
                     itemPedidoLote = 0, itemPedido = 0, pedido = 0, romaneio = 0, container = 0, recepcao = 0,
                     itemRecepcao = 0, boletim = 0, boletimItem = 0, itemDevolucao = 0, inventario = 0,
                     inventarioProduto = 0, pesagem = 0, certificado = 0;
    };

    RowSink &m_sink;
    SplitMix m_rng;
    std::int64_t m_days = 0, m_firstDay = 0, m_lastDay = 0;
    Ids m_ids;
    // Row counts keyed by table name, filled by emit().
    std::map<std::string_view, std::int64_t> m_counts;
    std::vector<Product> m_products;
    std::vector<int> m_countries;
    // Items produced today only; cleared at the start of each day.
    std::vector<ItemInfo> m_today;
    std::vector<size_t> m_productIndex;
    // Ordered by key, so run() can drop past days with one lower_bound.
    std::map<std::int64_t, OrderPlan> m_orderPlans;
    // ITEM_PEDIDO id per order * 4096 + product.
    std::unordered_map<std::int64_t, std::int64_t> m_orderItems;
    // Shipped boxes ordered by ship day, for the returns window and for pruning.
    std::map<std::int64_t, std::vector<ShippedLot>> m_shipped;
    // Boxes to cancel, keyed by key(company, inventory day).
    std::unordered_map<std::int64_t, std::vector<PendingLot>> m_writeOffs;
    // Boxes to weigh on a reprocessing sheet, keyed by key(company, reprocess day).
    std::unordered_map<std::int64_t, std::vector<PendingLot>> m_reprocess;
};

} // namespace

// Sums the per-table counts. It is 0 when no table was counted.
std::int64_t DemoStats::totalRows() const
{
    std::int64_t total = 0;
    for (const auto &[table, rows] : rowsPerTable)
        total += rows;
    return total;
}

// The constructor throws std::invalid_argument for a scale outside (0, 120]. Otherwise it writes
// every row to sink and returns the counts.
DemoStats generateDemoData(const DemoOptions &options, RowSink &sink)
{
    Generator generator(options, sink);
    return generator.run();
}

// Example: 1970-01-01 gives y = 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 -
// 719468 = 0.
std::int64_t daysFromCivil(int y, int m, int d)
{
    // Howard Hinnant's days_from_civil.
    y -= m <= 2;
    // Rounds the era toward minus infinity, so negative years land in the right 400-year era.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * static_cast<unsigned>(m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil: 0 gives doe 135080, yoe 369, doy 306, mp 10, and so day 1, month 1,
// year 1970.
void civilFromDays(std::int64_t z, int &year, int &month, int &day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

int formatDateTime(std::int64_t seconds, char *out)
{
    // Negative times borrow a day, so seconds = -1 gives day -1 and 86399 seconds, which is
    // 1969-12-31 23:59:59.
    std::int64_t days = seconds / secondsPerDay;
    std::int64_t rest = seconds % secondsPerDay;
    if (rest < 0) {
        rest += secondsPerDay;
        --days;
    }
    int y, m, d;
    civilFromDays(days, y, m, d);
    const int h = static_cast<int>(rest / 3600), mi = static_cast<int>(rest / 60 % 60), s = static_cast<int>(rest % 60);
    auto two = [](char *p, int v) {
        p[0] = static_cast<char>('0' + v / 10);
        p[1] = static_cast<char>('0' + v % 10);
    };
    // Writes a fixed 19-character "yyyy-mm-dd hh:mm:ss" plus a NUL, so out needs at least 20
    // bytes.
    out[0] = static_cast<char>('0' + y / 1000 % 10);
    out[1] = static_cast<char>('0' + y / 100 % 10);
    two(out + 2, y % 100);
    out[4] = '-';
    two(out + 5, m);
    out[7] = '-';
    two(out + 8, d);
    out[10] = ' ';
    two(out + 11, h);
    out[13] = ':';
    two(out + 14, mi);
    out[16] = ':';
    two(out + 17, s);
    out[19] = '\0';
    return 19;
}

} // namespace norva::demodata
